// orvex-archive-window-bench [Google Benchmark flags]: the Telemetry window on a station archive of
// a million frames, on Qt's offscreen platform, side by side with the plain read of the same
// frames. The archive is made once under $TMPDIR: a year of passes heard by two stations, TRX and
// OBC beacons with a test message now and then, each station missing some frames the other heard.
#include "archive/archive.h"
#include "station/station_settings.h"
#include "tools/kiss_builder/kiss_builder.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_plot.h"
#include "ui/telemetry/telemetry_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <tuple>

namespace {

// Frames of the year; each station misses some, both together one in 35.
constexpr std::uint64_t kFrames = 1'030'000;
constexpr std::uint64_t kFirstTime = 1798761600000; // 2027-01-01 00:00:00 UTC
// Passes every 96 minutes, a frame every 3 s in each for 9.5 minutes: a year of them.
constexpr std::uint64_t kPassSpacing = 96 * 60 * 1000;
constexpr std::uint64_t kFramesPerPass = 190;
constexpr std::uint64_t kFrameSpacing = 3000;

std::filesystem::path TemporaryFolder()
{
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
}

// Frame i of the year: a TRX or OBC beacon (their counters make every one unique), or every
// ninth a test message with its number.
std::string Frame(std::uint64_t i)
{
    const std::uint64_t uptime = i * 3;
    const long wave = static_cast<long>(i % 800) - 400;
    std::string payload;
    if (i % 9 == 4) {
        payload = "Test message " + std::to_string(i) + " for radio amateurs";
    } else if (i % 2 == 0) {
        payload = std::to_string(uptime) + "," + std::to_string(uptime + 86400) + ",3," + std::to_string(2300 + wave)
            + ",2500,2600,7,QB2ABC,10,11,100,90";
    } else {
        payload = "OBC,42," + std::to_string(uptime) + "," + std::to_string(4000 + wave / 2) + ","
            + std::to_string(1500 + wave * 3) + ",2100,2200,2300,2400,2500,300,1,2,3," + std::to_string(uptime)
            + ",C7DC";
    }
    return orvex::kiss::UiFrame("CQ", orvex::kiss::kSatelliteCall, payload);
}

// Writes one station's year: every frame it heard, after its reception-time record; a station
// whose clock is off writes its times that much off.
std::string WriteStationYear(const std::string& name, std::uint64_t missEvery, std::int64_t clockOffsetMs)
{
    const std::filesystem::path path = TemporaryFolder() / name;
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t i = 0; i < kFrames; ++i) {
        if (i % missEvery == missEvery - 1)
            continue;
        const std::uint64_t time
            = kFirstTime + (i / kFramesPerPass) * kPassSpacing + (i % kFramesPerPass) * kFrameSpacing;
        out << orvex::kiss::RawTimeRecord(static_cast<std::uint64_t>(static_cast<std::int64_t>(time) + clockOffsetMs))
            << orvex::kiss::FrameRecord(Frame(i));
    }
    return path.string();
}

// Makes the archive once: the two stations' years imported.
std::string MakeArchive()
{
    const std::filesystem::path path = TemporaryFolder() / "orvex-archive-window-bench-1M.sqlite";
    if (std::filesystem::exists(path))
        return path.string();
    std::cerr << "making " << path.string() << " (once; this takes minutes)\n";
    const std::filesystem::path part = path.string() + ".part";
    std::filesystem::remove(part);
    {
        orvex::archive::Archive archive(part.string());
        for (const auto& [station, missEvery, offset] : {std::tuple{"DL1ABC", 7, 0}, std::tuple{"OK2XYZ", 5, -1500}}) {
            const std::string capture
                = WriteStationYear(std::string("orvex-archive-window-bench-") + station + ".kss", missEvery, offset);
            archive.importCapture(capture, station);
            std::filesystem::remove(capture);
        }
        std::cerr << "the archive holds " << archive.counts().frames << " frames\n";
    }
    std::filesystem::rename(part, path);
    return path.string();
}

const std::string& ArchivePath()
{
    static const std::string path = MakeArchive();
    return path;
}

// The limit: every frame read from the archive, as `orvex-decode --csv --archive` reads them,
// and nothing done with them.
void ReadFrames(benchmark::State& state)
{
    const orvex::archive::Archive archive(ArchivePath());
    std::uint64_t frames = 0;
    for (auto _ : state) {
        frames = 0;
        archive.forEachFrame({}, [&frames](const orvex::archive::ArchivedFrame& frame) {
            benchmark::DoNotOptimize(frame.bytes.data());
            ++frames;
            return true;
        });
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(ReadFrames)->Name("limit/Archive::forEachFrame_1M")->Unit(benchmark::kMillisecond);

// What the window's thread does: the frames read and decoded into a telemetry table.
void ReadSnapshot(benchmark::State& state)
{
    const orvex::archive::Archive archive(ArchivePath());
    const std::atomic<bool> cancelled{false};
    for (auto _ : state) {
        const std::optional<orvex::ui::ArchiveSnapshot> snapshot
            = orvex::ui::ReadArchiveSnapshot(archive, {}, cancelled);
        benchmark::DoNotOptimize(snapshot->frameCount());
    }
}
BENCHMARK(ReadSnapshot)->Name("snapshot/ReadArchiveSnapshot_1M")->Unit(benchmark::kMillisecond);

// "Station archive" in an open Telemetry window, until the plot of the battery voltage is drawn.
void OpenArchive(benchmark::State& state)
{
    orvex::ui::MessageBoxes messages;
    messages.recordInsteadOfShowing();
    const orvex::CaptureData noCapture;
    std::size_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        orvex::ui::TelemetryWindow window(noCapture, messages);
        window.show();
        QApplication::processEvents();
        bool shown = false;
        QObject::connect(&window, &orvex::ui::TelemetryWindow::archiveShown, [&shown] { shown = true; });
        state.ResumeTiming();
        window.sourceBar().setSource(orvex::ui::SourceBar::Source::Archive);
        while (!shown)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window.plot().replot(QCustomPlot::rpImmediateRefresh);
        state.PauseTiming();
        if (!messages.recorded().isEmpty()) {
            state.SkipWithError(messages.recorded().constFirst().toUtf8().constData());
            break;
        }
        points = static_cast<std::size_t>(window.plot().graph(0)->dataCount());
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(OpenArchive)->Name("window/open_archive_1M_frames")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The station settings name the archive for this run only, never the user's own.
    const QString settings = QDir(QString::fromStdString(TemporaryFolder().string()))
                                 .filePath(QStringLiteral("orvex-archive-window-bench-settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    orvex::station::StationSettings station;
    station.archive = QString::fromStdString(ArchivePath());
    orvex::station::StoreStationSettings(station);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
