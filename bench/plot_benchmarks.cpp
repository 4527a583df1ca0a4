// orvex-plot-bench [Google Benchmark flags]: the Telemetry window on a million frames, on Qt's
// offscreen platform: redrawing the plot of a million-point series after a zoom, and opening
// the window. The capture is made here: a million OBC beacons, a reception time before each.
#include "decode/capture_reader.h"
#include "decode/unescape.h"
#include "tools/kiss_builder/kiss_builder.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/telemetry/telemetry_plot.h"
#include "ui/telemetry/telemetry_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kFrames = 1'000'000;
constexpr std::uint64_t kFirstTime = 1797154867999; // 2026-12-13 09:41:07.999 UTC
constexpr std::uint64_t kFrameInterval = 10'000; // a beacon every ten seconds

// Writes the capture once: OBC beacons whose battery voltage and temperatures wander.
std::string MakeCapture()
{
    const char* temporary = std::getenv("TMPDIR");
    const std::filesystem::path path
        = std::filesystem::path(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp")
        / "orvex-plot-bench-1M.kss";
    if (std::filesystem::exists(path))
        return path.string();
    std::ofstream out(path.string() + ".part", std::ios::binary);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const long wave = static_cast<long>(i % 600) - 300;
        const std::string payload = "OBC," + std::to_string(i / 5000) + "," + std::to_string(i * 10) + ","
            + std::to_string(4000 + wave / 3) + "," + std::to_string(2000 + wave * 5)
            + ",2100,2200,2300,2400,2500,300,1,2,3," + std::to_string(i * 10) + ",ABCD";
        out << orvex::kiss::RawTimeRecord(kFirstTime + i * kFrameInterval)
            << orvex::kiss::FrameRecord(orvex::kiss::UiFrame("CQ", orvex::kiss::kSatelliteCall, payload));
    }
    out.close();
    std::filesystem::rename(path.string() + ".part", path);
    return path.string();
}

orvex::CaptureData& Capture()
{
    static orvex::CaptureData data = [] {
        orvex::CaptureData loaded;
        orvex::ReadCaptureFile(MakeCapture(), loaded);
        orvex::UnescapeFrames(loaded);
        return loaded;
    }();
    return data;
}

// The plot as the window shows it, at a usual size, the battery voltage of every frame chosen.
void ReplotAfterZoom(benchmark::State& state)
{
    const orvex::TelemetryTable table(Capture());
    orvex::ui::TelemetryPlot plot;
    plot.resize(1000, 400);
    plot.show();
    plot.setTable(&table);
    plot.setSeries({{orvex::FrameKind::Obc, 2}});
    const QCPRange full = plot.xAxis->range();
    // Wheel steps in and out around the middle: half the frames and all of them on screen in turn.
    const double factor = static_cast<double>(state.range(0)) / 100.0;
    bool zoomedIn = false;
    for (auto _ : state) {
        if (zoomedIn)
            plot.xAxis->setRange(full);
        else
            plot.xAxis->scaleRange(factor, full.center());
        zoomedIn = !zoomedIn;
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["points"] = static_cast<double>(plot.graph(0)->dataCount());
}
BENCHMARK(ReplotAfterZoom)->Name("plot/replot_after_zoom_1M_points")->Arg(50)->Arg(2)->Unit(benchmark::kMillisecond);

// " Telemetry" on a million frames: the table built, the three tabs and the plot shown.
void OpenWindow(benchmark::State& state)
{
    orvex::ui::MessageBoxes messages;
    for (auto _ : state) {
        orvex::ui::TelemetryWindow window(Capture(), messages);
        window.captureReplaced(QStringLiteral("orvex-plot-bench-1M.kss"));
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.table().frameCount());
    }
}
BENCHMARK(OpenWindow)->Name("window/open_1M_frames")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window remembers its chosen values; a run must not change the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Capture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
