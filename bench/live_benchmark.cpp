// orvex-bench-live [Google Benchmark flags]: a burst of 100,000 frames sent to a live session
// over loopback as fast as the socket takes them, split, decoded and logged, until the log is
// closed and on disk; every frame must arrive and load back from the log.
#include "decode/capture_reader.h"
#include "live/live_session.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace orvex;

constexpr int kFrames = 100'000;
constexpr int kTimeoutMs = 120'000;

struct Burst
{
    QByteArray bytes;
    std::size_t satelliteFrames = 0;
};

// Three satellite beacons to one other station's frame, as a pass over a busy region sounds;
// the last frame is the satellite's, so that its arrival is seen.
const Burst& MakeBurst()
{
    static const Burst burst = [] {
        Burst made;
        std::string bytes;
        for (int i = 0; i < kFrames; ++i) {
            if (i % 4 == 2) {
                bytes += kiss::FrameRecord(kiss::UiFrame("APRS", "DL1ABC", "!4800.00N/01100.00E-" + std::to_string(i)));
                continue;
            }
            bytes += kiss::FrameRecord(kiss::UiFrame(
                "CQ", kiss::kSatelliteCall, "90061,59,3,2350,-512,5,7,QB2ABC,10,11," + std::to_string(i)));
            ++made.satelliteFrames;
        }
        made.bytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return made;
    }();
    return burst;
}

std::string WorkFolder()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string folder
        = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/orvex-bench-live.XXXXXX";
    return ::mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

// Runs one burst; returns its seconds, or a negative number with the reason in error.
double RunBurst(const Burst& burst, const std::string& logPath, std::string& error)
{
    QTcpServer modem;
    if (!modem.listen(QHostAddress::LocalHost)) {
        error = "cannot listen on loopback";
        return -1;
    }
    QElapsedTimer clock;
    QObject::connect(&modem, &QTcpServer::newConnection, [&] {
        QTcpSocket* client = modem.nextPendingConnection();
        clock.start();
        // Qt writes as much as the socket takes and the rest as it drains.
        client->write(burst.bytes);
    });

    CaptureData data;
    live::LiveSession session(data);
    QEventLoop loop;
    QObject::connect(&session, &live::LiveSession::framesAdded, [&](std::size_t frameCount) {
        if (frameCount == burst.satelliteFrames)
            loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, [&] { loop.exit(1); });
    QString openError;
    if (!session.connectToModem("127.0.0.1", modem.serverPort(), QString::fromStdString(logPath), &openError)) {
        error = openError.toStdString();
        return -1;
    }
    if (loop.exec() != 0) {
        error = "frames lost: " + std::to_string(session.status().framesReceived) + " of " + std::to_string(kFrames);
        return -1;
    }
    // Logged means on disk: the log is flushed and closed inside the measured time.
    session.stop();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (session.status().framesReceived != static_cast<std::size_t>(kFrames)) {
        error = "frames lost: " + std::to_string(session.status().framesReceived) + " of " + std::to_string(kFrames);
        return -1;
    }
    return seconds;
}

void LiveBurst(benchmark::State& state)
{
    const Burst& burst = MakeBurst();
    const std::string folder = WorkFolder();
    if (folder.empty()) {
        state.SkipWithError("cannot create a work folder");
        return;
    }
    const std::string logPath = folder + "/burst.kss";
    for (auto _ : state) {
        std::filesystem::remove(logPath);
        std::string error;
        const double seconds = RunBurst(burst, logPath, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        // None lost: the log loads back with every satellite frame and a time record each.
        CaptureData logged;
        ReadCaptureFile(logPath, logged);
        bool allTimed = logged.frameCount == burst.satelliteFrames;
        for (std::size_t i = 0; allTimed && i < logged.frameCount; ++i)
            allTimed = logged.Frame(i).hasTimeRecord;
        if (!allTimed) {
            state.SkipWithError("the log does not hold every frame");
            break;
        }
    }
    std::filesystem::remove_all(folder);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * burst.bytes.size());
    // Megabytes of 10^6 bytes, the unit of every figure in bench/README.md.
    state.counters["burst_MB"] = static_cast<double>(burst.bytes.size()) / 1e6;
    state.counters["MB/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(burst.bytes.size()) / 1e6,
            benchmark::Counter::kIsRate);
    state.counters["frames/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(LiveBurst)->Name("live/burst_100000_frames_over_loopback")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setlocale(LC_ALL, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
