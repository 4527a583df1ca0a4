#include "cli/cli.h"

#include "cli/checked_output.h"
#include "cli/exit_status.h"
#include "cli/frame_output.h"
#include "cli/load_capture.h"
#include "cli/options.h"
#include "cli/ordered_work.h"
#include "cli/station_mode.h"
#include "cli/telemetry_export.h"
#include "cli/text_output.h"
#include "cli/usage_error.h"
#include "decode/errors.h"
#include "decode/hex_export.h"
#include "decode/telemetry.h"
#include "decode/unescape.h"
#include "orvex/version.h"

#include <algorithm>
#include <cerrno>

namespace orvex::cli {

namespace {

// From this many frames on, the frames are decoded on threads of their own.
constexpr std::size_t kParallelFrames = 4096;
constexpr std::size_t kFramesPerBatch = 1024;

// Appends frames from to to (1-based) as PrintFrame prints them; on the threads of OrderedWork.
void DecodeFrames(const CaptureData& data, std::size_t from, std::size_t to, std::string& text)
{
    // A thread keeps its reader's block and its slots' buffers from batch to batch.
    thread_local FrameReader reader;
    thread_local DisplaySlots slots;
    TextLines lines(text);
    for (std::size_t frame = from; frame <= to; ++frame) {
        DecodeFrame(reader.read(data, frame - 1), slots);
        PrintFrame(slots, frame, lines);
    }
}

void PrintFrames(CaptureData& data, std::size_t first, std::size_t last, TextOutput& output)
{
    if (last - first + 1 < kParallelFrames) {
        DisplaySlots slots;
        for (std::size_t frame = first; frame <= last; ++frame) {
            data.selectedFrame = frame;
            DecodeSelectedFrame(data, slots);
            PrintFrame(slots, frame, output);
        }
        return;
    }
    OrderedWork work([&output](std::string& text) { output.write(text); });
    for (std::size_t from = first; from <= last; from += kFramesPerBatch) {
        const std::size_t to = std::min(last, from + kFramesPerBatch - 1);
        work.add([&data, from, to](std::string_view, std::string& text) { DecodeFrames(data, from, to, text); });
    }
    work.finish();
    data.selectedFrame = last;
}

int Decode(const Options& options, CheckedOutput& out, std::ostream& err)
{
    const std::string& capturePath = options.capturePaths.front();
    CaptureData data;
    if (!LoadCapture(capturePath, data, err))
        return kExitFailure;

    const HeaderTexts header = HeaderSummary(data);
    TextOutput output(out);
    if (data.frameCount == 0) {
        output.line(header.header);
        output.flush();
        return kExitOk;
    }
    if (options.frame > data.frameCount) {
        return UsageError(err,
            "--frame " + std::to_string(options.frame) + " is out of range: '" + capturePath + "' holds "
                + std::to_string(data.frameCount) + " satellite frames");
    }

    output.line(header.header);
    output.line(header.count);
    const std::size_t first = options.frame == 0 ? 1 : options.frame;
    const std::size_t last = options.frame == 0 ? data.frameCount : options.frame;
    try {
        PrintFrames(data, first, last, output);
    } catch (const CaptureError&) {
        // The frames before the one that can no longer be read stay printed.
        output.flush();
        throw;
    }
    output.flush();

    if (options.writeHex)
        err << ExportHexFile(data) << '\n';
    return kExitOk;
}

int Run(const std::vector<std::string>& args, CheckedOutput& out, std::ostream& err)
{
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.options)
        return UsageError(err, parsed.error);
    const Options& options = *parsed.options;
    if (options.help) {
        out.write(kUsage);
        out.flush();
        return kExitOk;
    }
    if (options.version) {
        out.write(std::string("orvex-decode ") + ORVEX_VERSION + "\n");
        out.flush();
        return kExitOk;
    }
    if (options.stationMode())
        return RunStationMode(options, args, out, err);
    if (options.format != OutputFormat::Text)
        return ExportTelemetry(options, out, err) ? kExitOk : kExitFailure;
    return Decode(options, out, err);
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CheckedOutput checkedOut(out);
    try {
        return Run(args, checkedOut, err);
    } catch (const CaptureError& error) {
        err << kProgram << error.what() << '\n';
        return kExitFailure;
    } catch (const OutputError& error) {
        // The reader of a pipe has gone and wants nothing more, not even a message: end quietly,
        // as cat does when SIGPIPE does not end it first.
        if (error.errorNumber() != EPIPE)
            err << kProgram << "cannot write the output: " << error.what() << '\n';
        return kExitFailure;
    }
}

} // namespace orvex::cli
