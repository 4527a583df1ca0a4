/*
 * Keeps a position inside a range and turns arrow clicks and keys into moves. Both go through
 * moveTo, which clamps the target and emits moved only on a real change. setRange and setPosition
 * stay silent, so a handler of moved can write the position back without setting off another move.
 */
#include "ui/main_window/frame_selector.h"

#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace orvex::ui {

namespace {

QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // Holding the button down repeats clicked, and so keeps stepping.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FrameSelector::FrameSelector(QWidget* parent)
    : QWidget(parent)
    , m_upButton(MakeArrowButton(this, Qt::UpArrow, QStringLiteral("upButton")))
    , m_downButton(MakeArrowButton(this, Qt::DownArrow, QStringLiteral("downButton")))
{
    setFocusPolicy(Qt::NoFocus);
    connect(m_upButton, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_downButton, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void FrameSelector::setRange(std::int32_t minimum, std::int32_t maximum)
{
    m_minimum = minimum;
    // setRange(1, 0) becomes 1 to 1; std::clamp is undefined when the upper bound is below the
    // lower.
    m_maximum = std::max(minimum, maximum);
    setPosition(m_position);
}

void FrameSelector::setPosition(std::int32_t position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
}

void FrameSelector::stepBy(std::int64_t steps)
{
    // Added in 64 bits: ten steps up from 2147483647 would overflow 32 bits before moveTo could
    // clamp.
    moveTo(std::int64_t{m_position} + steps);
}

bool FrameSelector::stepForKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        stepBy(1);
        return true;
    case Qt::Key_Down:
        stepBy(-1);
        return true;
    case Qt::Key_PageUp:
        stepBy(kPageStep);
        return true;
    case Qt::Key_PageDown:
        stepBy(-kPageStep);
        return true;
    case Qt::Key_Home:
        moveTo(m_minimum);
        return true;
    case Qt::Key_End:
        moveTo(m_maximum);
        return true;
    default:
        return false;
    }
}

void FrameSelector::keyPressEvent(QKeyEvent* event)
{
    // A key that moves nothing at an end still counts as handled and is not passed on.
    if (!stepForKey(event->key()))
        QWidget::keyPressEvent(event);
}

void FrameSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int upperHeight = height() / 2;
    m_upButton->setGeometry(0, 0, width(), upperHeight);
    // The lower button takes the odd pixel: a height of 25 splits into 12 and 13.
    m_downButton->setGeometry(0, upperHeight, width(), height() - upperHeight);
}

void FrameSelector::moveTo(std::int64_t position)
{
    const auto target = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, m_minimum, m_maximum));
    if (target == m_position)
        return;
    m_position = target;
    emit moved(m_position);
}

} // namespace orvex::ui
