/*
 * Fills a CaptureData from one capture file: the start folder first, then the records, then the
 * unescaping, which runs only on a file that was not empty. What the user must know goes to the
 * stream passed in, worded by the two helper functions.
 */
#include "cli/load_capture.h"

#include "cli/exit_status.h"
#include "decode/capture_reader.h"
#include "decode/unescape.h"

#include <filesystem>
#include <system_error>

namespace orvex::cli {

namespace {

std::string CurrentDirectory()
{
    // With an error_code, current_path reports a directory that cannot be read, such as a deleted
    // one, without throwing; "." then stands in.
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

} // namespace

bool LoadCapture(const std::string& path, CaptureData& data, std::ostream& err)
{
    data.startFolder = CurrentDirectory();
    const ReadResult result = ReadCaptureFile(path, data);
    if (result.outcome == ReadOutcome::EmptyFile) {
        SayNotValid(path, err);
        return false;
    }
    // Called for complete files too: a count of 0 prints nothing.
    WarnOfUnfinishedRecord(path, result.ignoredTailBytes, err);
    UnescapeFrames(data);
    return true;
}

void WarnOfUnfinishedRecord(const std::string& path, std::uint64_t ignoredBytes, std::ostream& err)
{
    if (ignoredBytes == 1) {
        err << kProgram << "warning: '" << path << "' ends inside a record: the last byte was ignored\n";
    } else if (ignoredBytes > 1) {
        err << kProgram << "warning: '" << path << "' ends inside a record: the last " << ignoredBytes
            << " bytes were ignored\n";
    }
}

void SayNotValid(const std::string& path, std::ostream& err)
{
    err << path << "   is not a valid file !\n";
}

} // namespace orvex::cli
