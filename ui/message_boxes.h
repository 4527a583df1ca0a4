#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace orvex::ui {

// The message boxes of the main window. Tests switch them to recording, so that no modal
// box waits for a click.
class MessageBoxes : public QObject
{
    Q_OBJECT

public:
    explicit MessageBoxes(QObject* parent = nullptr);

    void showError(QWidget* parent, const QString& text);
    void showWarning(QWidget* parent, const QString& text);

    // From now on messages are kept in recorded() instead of shown.
    void recordInsteadOfShowing() { m_recording = true; }
    const QStringList& recorded() const { return m_recorded; }
    void clearRecorded() { m_recorded.clear(); }

private:
    bool m_recording = false;
    QStringList m_recorded;
};

} // namespace orvex::ui
