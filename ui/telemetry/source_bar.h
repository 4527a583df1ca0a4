#pragma once

#include "archive/archive.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace orvex::ui {

class ElidedLabel;

// What the Telemetry window shows: the loaded capture ("This capture") or every frame of the
// station archive ("Station archive"), the latter within a range of dates (UTC) when "Only
// from" is ticked (the other date follows one moved past it), and only the frames the station's
// own call sign received when "Only my station" is. It only asks; the window reads.
class SourceBar : public QWidget
{
    Q_OBJECT

public:
    enum class Source { Capture, Archive };

    explicit SourceBar(QWidget* parent = nullptr);

    Source source() const;
    void setSource(Source source);
    // The archive's frames to read: all, or those of the chosen days, of the station's own.
    archive::FrameQuery query() const;
    // The station's own call sign, from the station settings; without one "Only my station"
    // cannot be ticked.
    void setOwnStation(const QString& callSign);
    // Chooses the days from..to (both included) and ticks "Only from", as the user does.
    void setRange(const QDate& from, const QDate& to);
    // Shows the archive's state beside the dates: what was read, or why not. An error stands out.
    void showArchiveState(const QString& text, bool error = false);
    // The dates of the frames read, shown while no range is chosen.
    void showSpan(std::int64_t firstMs, std::int64_t lastMs);

signals:
    void sourceChanged(orvex::ui::SourceBar::Source source);
    // The archive is to be read again: the range changed, or "Reload" was pressed.
    void archiveQueryChanged();

private:
    void updateState();
    void rangeEdited();

    QRadioButton* m_capture;
    QRadioButton* m_archive;
    QCheckBox* m_ranged;
    QDateEdit* m_from;
    QLabel* m_toLabel;
    QDateEdit* m_to;
    QCheckBox* m_ownStation;
    QString m_ownCallSign;
    QPushButton* m_reload;
    // What was read, or why not; a long path or error is elided, never widening the window.
    ElidedLabel* m_state;
    // Days typed or stepped through come as one change, not one read per key.
    QTimer* m_settle;
};

} // namespace orvex::ui
