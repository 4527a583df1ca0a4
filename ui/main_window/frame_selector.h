#pragma once

#include <QWidget>

#include <cstdint>

class QToolButton;

namespace orvex::ui {

// The main window's frame selector: a vertical pair of arrows without a text field of its own.
// The up arrow moves to the next position and the down arrow to the previous one, in steps of
// one, over a 32-bit range and without wrapping. A click at either end changes nothing and
// reports nothing.
class FrameSelector : public QWidget
{
    Q_OBJECT

public:
    // Positions moved by Page Up and Page Down.
    static constexpr std::int32_t kPageStep = 10;

    explicit FrameSelector(QWidget* parent = nullptr);

    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }
    std::int32_t position() const { return m_position; }

    // Sets the range (maximum below minimum is raised to minimum); the position is kept inside.
    void setRange(std::int32_t minimum, std::int32_t maximum);
    // Sets the position, kept inside the range, without reporting a move.
    void setPosition(std::int32_t position);

    // Moves the position by steps (positive towards the maximum), stopping at either end, and
    // reports the move when it changed.
    void stepBy(std::int64_t steps);
    // Moves as the key says: Up and Down one position, Page Up and Page Down kPageStep, Home
    // to the minimum, End to the maximum. Returns false for any other key.
    bool stepForKey(int key);

signals:
    // The position changed through the arrows or the keyboard.
    void moved(std::int32_t position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveTo(std::int64_t position);

    QToolButton* m_upButton;
    QToolButton* m_downButton;
    std::int32_t m_minimum = 1;
    std::int32_t m_maximum = 1;
    std::int32_t m_position = 1;
};

} // namespace orvex::ui
