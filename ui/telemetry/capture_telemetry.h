#pragma once

#include "decode/capture_data.h"
#include "decode/telemetry_table.h"
#include "ui/telemetry/telemetry_source.h"

namespace orvex::ui {

// The Telemetry window's values of the main window's capture ("This capture"). Its table is
// built on demand and forgotten when the capture is replaced, so that a capture costs nothing
// more while no telemetry is on screen.
class CaptureTelemetry final : public TelemetrySource
{
public:
    // data is the main window's capture, read whenever the table is built.
    explicit CaptureTelemetry(const CaptureData& data);

    // The capture was replaced by a new load of path: the table is forgotten.
    void replaced(const QString& path);
    bool isBuilt() const { return m_built; }
    // Builds the table from the capture. Throws CaptureError when an opened file no longer holds
    // its frames as it did; the table is then built, and empty.
    void build();
    // Forgets the table, to be built again.
    void forget();
    // Adds the rows of the frames the capture has gained since the table was built.
    void extend();
    // The built table; empty until built.
    const TelemetryTable& builtTable() const { return m_table; }

    const TelemetryTable* table() const override;
    bool isLoading() const override { return false; }
    QString windowTitle() const override;
    QString emptyPlotText() const override;
    QString suggestedPath(const QString& ending) const override;
    void showIn(TelemetryModel& model) const override;
    std::function<QString(std::size_t)> frameDescription() const override { return {}; }
    std::size_t lastFrameNumber() const override { return m_data.frameCount; }
    // Builds no table: the window builds it first.
    SourceCsv csv(FrameKind kind) const override;

private:
    const CaptureData& m_data;
    QString m_path;
    TelemetryTable m_table;
    bool m_built = false;
};

} // namespace orvex::ui
