// orvex-bench-window [Google Benchmark flags]: how long a frame takes from the modem to the main
// window, measured on the platform Qt is given (xcb under a real or virtual display, or
// offscreen). A stand-in modem on a loopback port sends a satellite OBC beacon every 10 ms (100
// frames/s); the window is connected to it through "Connect to modem…", logs what it receives
// and follows the last frame. Each frame's time runs from the moment the modem sends it to the
// moment the frame number's label is painted with it.
#include "tools/kiss_builder/kiss_builder.h"
#include "ui/live/live_controller.h"
#include "ui/main_window/main_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 1000;
constexpr auto kFrameInterval = std::chrono::milliseconds(10);

std::string ObcRecord(int n)
{
    const std::string payload
        = "OBC," + std::to_string(n) + ",3600,4100,2100,2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD";
    return orvex::kiss::FrameRecord(orvex::kiss::UiFrame("CQ", orvex::kiss::kSatelliteCall, payload));
}

// The stand-in modem: a listening socket on 127.0.0.1 and a thread that, once the window has
// connected, sends one frame per interval on a fixed schedule and notes when each went out.
// A thread of its own, so that its schedule does not wait for the window's event loop.
class PacedModem
{
public:
    PacedModem()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            std::perror("orvex-bench-window: cannot listen on 127.0.0.1");
            std::exit(1);
        }
        m_port = ntohs(address.sin_port);
        m_sentAt.resize(kFrames + 1);
        m_thread = std::thread([this] { run(); });
    }
    ~PacedModem()
    {
        m_thread.join();
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    bool done() const { return m_done.load(); }
    Clock::time_point sentAt(int frame) const { return m_sentAt[static_cast<std::size_t>(frame)]; }

private:
    void run()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        // The window settles on its first frames before the measured ones.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto next = Clock::now();
        for (int frame = 1; frame <= kFrames && client >= 0; ++frame) {
            std::this_thread::sleep_until(next);
            const std::string record = ObcRecord(frame);
            m_sentAt[static_cast<std::size_t>(frame)] = Clock::now();
            if (::send(client, record.data(), record.size(), MSG_NOSIGNAL) < 0)
                break;
            next += kFrameInterval;
        }
        m_done = true;
        // Open until the window has shown the last frame: a close would be a lost connection.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (client >= 0)
            ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<Clock::time_point> m_sentAt;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Notes when the frame number's label is first painted with each frame number.
class PaintClock : public QObject
{
public:
    explicit PaintClock(QLabel* label)
        : m_label(label)
        , m_paintedAt(kFrames + 1)
    {
        label->installEventFilter(this);
    }
    // The first paint that shows this frame or a later one (two frames may meet in one paint).
    std::optional<Clock::time_point> shownAt(int frame) const
    {
        for (int later = frame; later <= kFrames; ++later) {
            if (m_paintedAt[static_cast<std::size_t>(later)])
                return m_paintedAt[static_cast<std::size_t>(later)];
        }
        return std::nullopt;
    }
    bool sawLast() const { return m_paintedAt[kFrames].has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint) {
            bool isNumber = false;
            const int frame = m_label->text().toInt(&isNumber);
            if (isNumber && frame >= 1 && frame <= kFrames && !m_paintedAt[static_cast<std::size_t>(frame)])
                m_paintedAt[static_cast<std::size_t>(frame)] = Clock::now();
        }
        return false;
    }

private:
    QLabel* m_label;
    std::vector<std::optional<Clock::time_point>> m_paintedAt;
};

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void FrameToWindow(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvex-bench-window";
    std::filesystem::create_directories(folder);
    const std::filesystem::path log = folder / "log.kss";
    std::filesystem::remove(log);

    orvex::ui::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    PaintClock paints(window.findChild<QLabel*>(QStringLiteral("Label1")));
    PacedModem modem;
    orvex::ui::ConnectSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = modem.port();
    settings.logPath = QString::fromStdString(log.string());
    // What "Connect to modem…" does with the dialog's answer, without touching the user's settings.
    const QString failure = window.findChild<orvex::ui::LiveController*>()->connectToModem(settings);
    if (!failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }

    // The window waits in its event loop as it does in the program, woken by the socket.
    QEventLoop loop;
    QTimer check;
    QElapsedTimer waited;
    waited.start();
    const qint64 ceilingMs = kFrames * kFrameInterval.count() + 20000;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if ((modem.done() && paints.sawLast()) || waited.elapsed() > ceilingMs)
            loop.quit();
    });
    check.start(100);
    loop.exec();

    std::vector<double> latencies;
    int missed = 0;
    for (int frame = 1; frame <= kFrames; ++frame) {
        const std::optional<Clock::time_point> shown = paints.shownAt(frame);
        if (shown)
            latencies.push_back(Milliseconds(*shown - modem.sentAt(frame)));
        else
            ++missed;
    }
    if (latencies.empty()) {
        state.SkipWithError("no frame reached the window");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(latencies[next % latencies.size()] / 1000.0);
        ++next;
    }
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&sorted](double share) {
        return sorted[std::min(
            sorted.size() - 1, static_cast<std::size_t>(share * static_cast<double>(sorted.size())))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = sorted.back();
    state.counters["over_50ms"]
        = static_cast<double>(std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms >= 50.0; }));
    state.counters["missed"] = missed;
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(FrameToWindow)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
