/*
 * Turns archived frames into export rows by collecting them in the shape of a capture, letting the
 * decoder write each row and then swapping the columns at its front. A caller writes header(),
 * calls add() for each frame and ends with finish(); without that last call the frames of an
 * unfilled batch never reach the output. frames_ and stations_ grow and are emptied together, so a
 * position in one is the same frame in the other.
 */
#include "archive/archive_export.h"
#include "decode/reception_time.h"

#include "decode/telemetry_json.h"
#include "decode/telemetry_table.h"

namespace orvex::archive {

namespace {

// Frames decoded together: a telemetry table per batch costs little beside its rows.
constexpr std::size_t kBatchFrames = 4096;

// header() cuts this many characters, 14, off the decoder's header, so the text must match what
// CsvHeader starts with.
constexpr std::string_view kCaptureColumns = "frame,time_utc";
constexpr std::string_view kArchiveColumns = "time_utc,stations";

void AppendCsvCell(std::string_view text, std::string& out)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    // A cell with a comma, quote or line break is wrapped in quotes and its own quotes are
    // doubled: a"b becomes "a""b".
    out.push_back('"');
    for (const char c : text) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    out.push_back('"');
}

void AppendStationsArray(std::string_view stations, std::string& out)
{
    out.push_back('[');
    for (std::size_t start = 0; start < stations.size();) {
        // The min turns "no more blanks" into the end of the text. For "AB CD" the rounds start at
        // 0 and 3, and the next start, 6, ends the loop. An empty text gives [].
        const std::size_t blank = std::min(stations.find(' ', start), stations.size());
        if (start > 0)
            out.push_back(',');
        out.push_back('"');
        // Call signs are the user's text: ASCII in practice, escaped as any other text.
        AppendJsonText(stations.substr(start, blank - start), out);
        out.push_back('"');
        start = blank + 1;
    }
    out.push_back(']');
}

} // namespace

ArchiveExport::ArchiveExport(ExportFormat format, FrameKind kind)
    : format_(format)
    , kind_(kind)
{
}

std::string ArchiveExport::header() const
{
    if (format_ == ExportFormat::Json)
        return {};
    const std::string capture = CsvHeader(kind_, false);
    return std::string(kArchiveColumns) + capture.substr(kCaptureColumns.size());
}

void ArchiveExport::add(const ArchivedFrame& frame, std::string& out)
{
    if (frame.timeMs != kNoTime) {
        frames_.timeRecords.push_back(ReceptionTimeRecord(frame.timeMs));
        // Each frame gets one entry here, with a time or without, so that entries and frames stay
        // aligned.
        frames_.timeRecordOfFrame.push_back(frames_.timeRecords.size() - 1);
    } else {
        frames_.timeRecordOfFrame.push_back(kNoTimeRecord);
    }
    frames_.unescapedFrames.push_back(frame.bytes);
    ++frames_.frameCount;
    // Kept as a string of its own, since the view in frame ends with the callback.
    stations_.emplace_back(frame.stations);
    if (frames_.frameCount >= kBatchFrames)
        writeRows(out);
}

void ArchiveExport::finish(std::string& out)
{
    writeRows(out);
}

// The decoder writes each row as for a capture; the frame number in front is replaced by the
// stations.
void ArchiveExport::writeRows(std::string& out)
{
    // Reached when finish() follows a batch that add() has just written, or when no frame was
    // added.
    if (frames_.frameCount == 0)
        return;
    const TelemetryTable table(frames_);
    std::string row;
    if (format_ == ExportFormat::Csv) {
        const KindTable& rows = table.table(kind_);
        for (std::size_t i = 0; i < rows.frames.size(); ++i) {
            row.clear();
            AppendCsvRows(frames_, table, kind_, nullptr, i, i + 1, row);
            // "N,TIME,cells…\n": neither the number nor the time holds a comma.
            const std::size_t timeStart = row.find(',') + 1;
            // For the row "7,T,x" timeStart is 2 and timeEnd 3: out gets "T,", then the stations
            // cell, then ",x" from the second comma on.
            const std::size_t timeEnd = row.find(',', timeStart);
            out.append(row, timeStart, timeEnd - timeStart).push_back(',');
            // Frame numbers in the table count from 1 within the batch, so number 3 belongs to
            // stations_[2]. The row index i would be wrong here, as it counts only rows of this
            // kind.
            AppendCsvCell(stations_[rows.frames[i] - 1], out);
            out.append(row, timeEnd, std::string::npos);
        }
    } else {
        for (std::size_t i = 0; i < table.frameCount(); ++i) {
            row.clear();
            AppendJsonLines(frames_, table, "", i, i + 1, row);
            // {"capture":"","frame":N,… : the members from "time_utc" on stay.
            const std::size_t rest = row.find("\"time_utc\"");
            out.append("{\"stations\":");
            AppendStationsArray(stations_[i], out);
            out.push_back(',');
            out.append(row, rest, std::string::npos);
        }
    }
    // Both are emptied together, so the next batch numbers its frames from 1 again.
    frames_ = CaptureData();
    stations_.clear();
}

} // namespace orvex::archive
