#include "cli/telemetry_export.h"

#include "cli/load_capture.h"
#include "decode/errors.h"
#include "decode/telemetry_json.h"
#include "decode/telemetry_table.h"

#include <algorithm>
#include <string>

namespace orvex::cli {

namespace {

// Output is built in pieces of about this size, each written at once: one write per row would
// cost more than building the rows.
constexpr std::size_t kWriteSize = kDrainBytes;
// Rows or frames formatted between two looks at the piece's size.
constexpr std::size_t kBatch = 512;

class PieceWriter
{
public:
    explicit PieceWriter(CheckedOutput& out)
        : out_(out)
    {
        piece_.reserve(kWriteSize + (kWriteSize >> 2));
    }

    std::string& piece() { return piece_; }

    // For the core's formatting: writes the piece once it is full, in the middle of a long frame too.
    OutputDrain drain()
    {
        return [this](std::string&) { writeWhenFull(); };
    }

    void writeWhenFull()
    {
        if (piece_.size() >= kWriteSize)
            writeAll();
    }

    void writeAll()
    {
        out_.write(piece_);
        piece_.clear();
    }

private:
    CheckedOutput& out_;
    std::string piece_;
};

void WriteCsv(const TCaptureData& data, const TelemetryTable& table, FrameKind kind, const std::string* capture,
    PieceWriter& writer)
{
    const std::size_t rows = table.table(kind).frames.size();
    const OutputDrain drain = writer.drain();
    for (std::size_t row = 0; row < rows; row += kBatch) {
        AppendCsvRows(data, table, kind, capture, row, std::min(row + kBatch, rows), writer.piece(), drain);
        writer.writeWhenFull();
    }
}

void WriteJson(const TCaptureData& data, const TelemetryTable& table, const std::string& capture, PieceWriter& writer)
{
    const std::size_t frames = table.frameCount();
    const OutputDrain drain = writer.drain();
    for (std::size_t frame = 0; frame < frames; frame += kBatch) {
        AppendJsonLines(data, table, capture, frame, std::min(frame + kBatch, frames), writer.piece(), drain);
        writer.writeWhenFull();
    }
}

// Writes one capture's rows or objects; returns false when it cannot be read.
bool ExportCapture(const Options& options, const std::string& path, PieceWriter& writer, std::ostream& err)
{
    TCaptureData data;
    try {
        if (!LoadCapture(path, data, err))
            return false;
    } catch (const CaptureError& error) {
        err << "orvex-decode: " << error.what() << '\n';
        return false;
    }
    const TelemetryTable table(data);
    if (options.format == OutputFormat::Json) {
        WriteJson(data, table, path, writer);
    } else {
        const bool captureColumn = options.capturePaths.size() > 1;
        WriteCsv(data, table, options.csvKind, captureColumn ? &path : nullptr, writer);
    }
    return true;
}

} // namespace

bool ExportTelemetry(const Options& options, CheckedOutput& out, std::ostream& err)
{
    PieceWriter writer(out);
    if (options.format == OutputFormat::Csv)
        writer.piece().append(CsvHeader(options.csvKind, options.capturePaths.size() > 1));
    bool allRead = true;
    for (const std::string& path : options.capturePaths) {
        if (!ExportCapture(options, path, writer, err))
            allRead = false;
    }
    writer.writeAll();
    out.flush();
    return allRead;
}

} // namespace orvex::cli
