/*
 * Shows errors and warnings as modal boxes over the given parent or, once recording is on, appends
 * their bare text to one list that both kinds share, in call order.
 */
#include "ui/message_boxes.h"

#include <QMessageBox>

namespace orvex::ui {

namespace {

const QString kMessageTitle = QStringLiteral("ORVEX decoder");

} // namespace

MessageBoxes::MessageBoxes(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("messageBoxes"));
}

void MessageBoxes::showError(QWidget* parent, const QString& text)
{
    if (m_recording)
        m_recorded.append(text);
    else
        QMessageBox::critical(parent, kMessageTitle, text);
}

void MessageBoxes::showWarning(QWidget* parent, const QString& text)
{
    if (m_recording)
        m_recorded.append(text);
    else
        QMessageBox::warning(parent, kMessageTitle, text);
}

} // namespace orvex::ui
