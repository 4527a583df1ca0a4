#pragma once

#include "archive/archive.h"
#include "decode/capture_data.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orvex::archive {

enum class ExportFormat { Csv, Json };

// Writes archived frames as `orvex-decode --archive` does: the capture CSV of one kind with
// "time_utc,stations" in place of "frame,time_utc", or the capture JSON Lines with "stations"
// (an array) in place of "capture" and "frame". Every value is decoded from the frame's bytes
// by the decoder, so the cells are those of the capture exports byte for byte.
class ArchiveExport
{
public:
    // kind: the CSV's kind (Trx, Obc or Message); ignored for JSON, which takes every kind.
    ArchiveExport(ExportFormat format, FrameKind kind);

    // The CSV header row (LF-ended); empty for JSON.
    std::string header() const;
    // Takes one frame; its row is appended to out by a later add or by finish.
    void add(const ArchivedFrame& frame, std::string& out);
    // Appends the rows of the frames taken and not written yet.
    void finish(std::string& out);

private:
    void writeRows(std::string& out);

    ExportFormat format_;
    FrameKind kind_;
    CaptureData frames_;
    std::vector<std::string> stations_;
};

} // namespace orvex::archive
