// orvex-bench-satnogs-pull [Google Benchmark flags]: `--import-satnogs`'s pull from a local
// stand-in of the SatNOGS DB serving 100,000 rows (four stations hearing the same passes, their
// clocks apart, 25 rows a page, newest first, the next page in the Link header) into a new SQLite
// archive, beside the yardstick: importing the same receptions as the four stations' captures.
#include "archive/archive.h"
#include "archive/capture_scan.h"
#include "bench/best_figures.h"
#include "share/satnogs_pull.h"
#include "share/telemetry_form.h"
#include "tools/capture_generator/capture_generator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace bench = orvex::bench;

// Split evenly over the stations, 25,000 receptions each; main gives up if the captures yield
// another total.
constexpr std::size_t kRows = 100000;
constexpr std::size_t kPageRows = 25;
const char* const kStations[] = {"QA1AAA", "QB2BBB", "QC3CCC", "QD4DDD"};

// One reception as the server will tell it: when a station heard the frame, which station it was,
// and the frame's raw bytes.
struct Row
{
    std::int64_t timeMs;
    std::string station;
    std::string bytes;
};

// The benchmark functions take only a State, so main leaves their input in these globals before it
// runs them.
std::string workDir;
std::vector<std::string> captures; // one per station
std::vector<Row> rows; // newest first

// The DB's answers, made before the clock runs: what a server costs is not the pull's.
class PageServer
{
public:
    // Needs rows filled and sorted, since every answer is built from them here. The socket is
    // opened first because the answers contain its port.
    bool listen()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection())
                QObject::connect(client, &QTcpSocket::readyRead, [this, client] { answer(client); });
        });
        if (!server_.listen(QHostAddress::LocalHost))
            return false;
        const std::string base = url();
        // Rounds up, so a part-filled last page counts: 100,000 rows make 4,000 pages, and 30 rows
        // would make 2.
        const std::size_t pages = (rows.size() + kPageRows - 1) / kPageRows;
        for (std::size_t page = 0; page < pages; ++page) {
            QJsonArray array;
            for (std::size_t i = page * kPageRows; i < std::min(rows.size(), (page + 1) * kPageRows); ++i) {
                const Row& row = rows[i];
                std::string time = orvex::share::TimestampField(row.timeMs);
                // A time written as YYYY-MM-DDTHH:MM:SS.mmm is 23 characters long, so zeros put in
                // at that offset turn .123 into .123000. A text shorter than 23 characters would
                // make insert throw.
                time.insert(23, "000");
                array.append(QJsonObject{{"sat_id", "XKQZ-1234-5678"}, {"norad_cat_id", 99999},
                    {"transmitter", QJsonValue::Null}, {"app_source", "network"}, {"decoded", ""},
                    {"frame", QString::fromLatin1(QByteArray::fromStdString(row.bytes).toHex().toUpper())},
                    {"observer", QString::fromStdString(row.station + "-GG66rl")},
                    {"timestamp", QString::fromStdString(time)}, {"version", "1.0"}});
            }
            const QByteArray body = QJsonDocument(array).toJson(QJsonDocument::Compact);
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n";
            // The index counts from 0 but the page parameter from 1, so index 0 links to page=2.
            // The last page carries no Link header, which marks the end of the list.
            if (page + 1 < pages) {
                head += "Link: <" + QByteArray::fromStdString(base) + "?satellite=99999&page="
                    + QByteArray::number(static_cast<qulonglong>(page + 2)) + ">; rel=\"next\"\r\n";
            }
            answers_.push_back(head + "\r\n" + body);
        }
        return true;
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/api/telemetry/"; }

private:
    // A request can arrive in pieces, or several in one read, so the bytes gather per socket until
    // a blank line ends a request. The loop then answers each complete request in order and leaves
    // an unfinished one in the buffer for the next call.
    void answer(QTcpSocket* client)
    {
        QByteArray& buffer = buffers_[client];
        buffer += client->readAll();
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
            buffer.remove(0, end + 4);
            // The number runs from after "page=" to the next space, so page has to be the last
            // parameter, as it is in the links built above: "page=12 HTTP/1.1" gives 12. A request
            // without it gets page 1.
            const qsizetype page = line.indexOf("page=");
            const std::size_t number = page < 0
                ? 1
                : static_cast<std::size_t>(line.mid(page + 5, line.indexOf(' ', page) - page - 5).toULongLong());
            client->write(answers_.at(number - 1));
        }
    }

    QTcpServer server_;
    std::vector<QByteArray> answers_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

// Points at the server in main's frame, which outlives the benchmark run.
PageServer* pageServer = nullptr;

std::string FreshArchive(const std::string& name)
{
    const std::string path = workDir + "/" + name;
    // SQLite may keep a write-ahead log and its shared-memory file beside the database. They go
    // together with it, so that nothing from an earlier iteration is carried into the new archive.
    // Removing a file that does not exist is no error.
    for (const char* end : {"", "-wal", "-shm"})
        std::filesystem::remove(path + end);
    return path;
}

void Pull(benchmark::State& state)
{
    for (auto _ : state) {
        // Creating the archive and flushing the disk caches happen before the clock starts, so
        // neither these nor writes left from earlier work count as part of the pull.
        orvex::archive::Archive archive(FreshArchive("pull.sqlite"));
        ::sync();
        orvex::share::SatnogsPull pull(archive);
        orvex::share::PullSettings settings;
        settings.server = pageServer->url();
        settings.noradId = 99999;
        settings.token = "bench";
        QEventLoop loop;
        QObject::connect(&pull, &orvex::share::SatnogsPull::finished, &loop, &QEventLoop::quit);
        const auto start = bench::Clock::now();
        pull.start(settings);
        // The page server lives in this thread too, so this loop also sends its answers, and the
        // measured time includes that.
        loop.exec();
        const double seconds = bench::Seconds(start);
        state.SetIterationTime(seconds);
        // A rate counts only for a complete pull: it must have stopped for no reason and have
        // taken in as many frames as were served.
        if (pull.summary().stop != orvex::share::PullStop::None || pull.summary().frames != rows.size()) {
            state.SkipWithError(("the pull stopped: " + pull.summary().reason).c_str());
            return;
        }
        bench::Keep("pull rows/s", static_cast<double>(rows.size()) / seconds);
    }
}

void ImportCaptures(benchmark::State& state)
{
    for (auto _ : state) {
        orvex::archive::Archive archive(FreshArchive("captures.sqlite"));
        ::sync();
        // The clock covers the import of all the stations' captures together, the same receptions
        // that the pull fetches as rows.
        const auto start = bench::Clock::now();
        for (std::size_t i = 0; i < captures.size(); ++i)
            archive.importCapture(captures[i], kStations[i]);
        const double seconds = bench::Seconds(start);
        state.SetIterationTime(seconds);
        bench::Keep("import as captures rows/s", static_cast<double>(rows.size()) / seconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // mkdtemp replaces the six X characters in place, so the text must be writable; afterwards it
    // holds the name of the new folder.
    std::string work = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/orvex-pull.XXXXXX";
    if (::mkdtemp(work.data()) == nullptr)
        return 1;
    workDir = work;
    // Four stations hear the same passes, their clocks apart, until there are 100,000 receptions.
    std::vector<Row> heard;
    for (std::size_t i = 0; i < std::size(kStations); ++i) {
        orvex::kiss::GeneratorOptions options;
        // Every station uses the same seed and so hears the same passes; only the clock offset
        // differs, at 0, 700, 1400 and 2100 ms.
        options.seed = 1;
        options.passes = 1;
        options.minimumBytes = 6'000'000;
        options.clockOffsetMs = static_cast<std::int64_t>(i) * 700;
        const std::string path = work + "/" + kStations[i] + ".kss";
        std::ofstream(path, std::ios::binary) << orvex::kiss::GenerateCapture(options);
        std::size_t kept = 0;
        std::uint64_t end = 0;
        orvex::archive::ScanCapture(path, 0, [&](const orvex::archive::ScannedFrame& frame) {
            // Returning does not stop the scan, but the remaining frames change nothing, so end
            // stays at the last reception kept. A frame without a time before that point moves end
            // forward but does not count towards the 25,000.
            if (kept == kRows / std::size(kStations))
                return;
            end = frame.recordEnd;
            if (frame.timeMs != orvex::archive::kScanNoTime) {
                heard.push_back({frame.timeMs, kStations[i], std::string(frame.bytes)});
                ++kept;
            }
        });
        // The capture up to the last reception served, so that both hold the same receptions.
        std::filesystem::resize_file(path, end);
        // The order must follow kStations, because the import pairs captures and stations by
        // index.
        captures.push_back(path);
    }
    // Later times first, so page 1 holds the newest rows across all stations.
    std::sort(heard.begin(), heard.end(), [](const Row& a, const Row& b) { return a.timeMs > b.timeMs; });
    rows = std::move(heard);
    PageServer server;
    // The row count is checked first, so no server is started for a wrong set of rows.
    if (rows.size() != kRows || !server.listen()) {
        std::fprintf(stderr, "orvex-bench-satnogs-pull: %zu rows made, or no server\n", rows.size());
        return 1;
    }
    pageServer = &server;
    bench::RegisterTimedOnce("satnogs/import_as_captures", ImportCaptures);
    bench::RegisterTimedOnce("satnogs/pull_100k_rows", Pull);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double pull = bench::best["pull rows/s"];
    const double import = bench::best["import as captures rows/s"];
    std::printf("\nPull from the SatNOGS DB (100,000 rows, 4,000 pages of 25)\n");
    std::printf("%-36s %12.0f\n", "pull rows/s", pull);
    std::printf("%-36s %12.0f\n", "import as captures rows/s", import);
    // The guard keeps the ratio from being divided by zero.
    if (import > 0)
        std::printf("%-36s %12.2f\n", "pull / import", pull / import);
    std::filesystem::remove_all(work);
    return 0;
}
