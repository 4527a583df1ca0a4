#pragma once

#include "decode/telemetry_table.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace orvex::ui {

class TelemetryModel;

// A CSV file's bytes as the Telemetry window saves them, or why they could not be made.
struct SourceCsv
{
    std::optional<std::string> bytes; // none: nothing to write
    QString failure; // empty unless making the bytes failed
};

// Where the Telemetry window's values come from (the loaded capture or the station archive):
// what it shows and saves, so that the window asks it instead of telling the two apart.
class TelemetrySource
{
public:
    virtual ~TelemetrySource() = default;

    // The table on display; nullptr while there is none (not built or read yet, or unreadable).
    virtual const TelemetryTable* table() const = 0;
    // Whether the table is being read.
    virtual bool isLoading() const = 0;
    virtual QString windowTitle() const = 0;
    // What the plot says while it has no point; empty where the source bar says it.
    virtual QString emptyPlotText() const = 0;
    // The name a save suggests for a file of this ending ("-obc.csv").
    virtual QString suggestedPath(const QString& ending) const = 0;
    // Shows the rows of the model's kind in it.
    virtual void showIn(TelemetryModel& model) const = 0;
    // What hovering a point adds about its frame (1-based); empty for nothing.
    virtual std::function<QString(std::size_t)> frameDescription() const = 0;
    // The highest frame number a table may show, for the width of the frame column.
    virtual std::size_t lastFrameNumber() const = 0;
    // The frames of kind, as `orvex-decode --csv` writes them.
    virtual SourceCsv csv(FrameKind kind) const = 0;
};

} // namespace orvex::ui
