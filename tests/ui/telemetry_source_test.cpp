// The Telemetry window's two sources on their own, without a window or an application: what
// each gives the window to show, name and save.
#include "archive/archive.h"
#include "decode/capture_reader.h"
#include "decode/errors.h"
#include "decode/unescape.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/archive_telemetry.h"
#include "ui/telemetry/capture_telemetry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace orvex;
using namespace orvex::test;
using namespace orvex::ui;

// A TRX beacon, an OBC beacon a second later and a message a second after that.
std::string ThreeFrames()
{
    // Each time record stands before its frame, so frame 1 is received at kReceptionTime, frame 2
    // 1000 ms later and frame 3 2000 ms later. The tests below count on this order and on there
    // being one frame of each kind.
    return kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload)
        + kiss::RawTimeRecord(kReceptionTime + 1000) + SatelliteRecord(kObcPayload)
        + kiss::RawTimeRecord(kReceptionTime + 2000) + SatelliteRecord("hello");
}

// Reads the file as it stands at the moment of the call; frames are unescaped only once the whole
// file has been read.
void Load(const std::string& path, CaptureData& data)
{
    // Assigned in place because the fixture builds its source over this same object before it is
    // loaded, and the source has to see later loads. Starting from empty, a second load holds
    // nothing of the first.
    data = CaptureData();
    ReadCaptureFile(path, data);
    UnescapeFrames(data);
}

// replaced() is given only a path here, and no such file has to exist. The title takes the file
// name, and saved files take the path without its last suffix, so pass.1.kss gives
// pass.1-plot.png.
TEST(CaptureTelemetry, NamesTheWindowAndItsFilesAfterTheCapture)
{
    const CaptureData data;
    CaptureTelemetry source(data);
    EXPECT_EQ(source.windowTitle(), QStringLiteral("Telemetry"));
    EXPECT_EQ(source.suggestedPath(QStringLiteral("-obc.csv")), QStringLiteral("telemetry-obc.csv"));
    EXPECT_EQ(source.emptyPlotText(), QStringLiteral("Open a capture or choose the station archive"));

    source.replaced(QStringLiteral("/captures/pass.1.kss"));
    EXPECT_EQ(source.windowTitle(), QStringLiteral("Telemetry – pass.1.kss"));
    EXPECT_EQ(source.suggestedPath(QStringLiteral("-plot.png")), QStringLiteral("/captures/pass.1-plot.png"));
}

// The source over a capture of three frames, loaded.
class CaptureTelemetryTest : public testing::Test
{
protected:
    // The data is filled first, and only then is the source told that its capture is another one.
    void SetUp() override
    {
        Load(path, data);
        source.replaced(QString::fromStdString(path));
    }

    // Members are built from top to bottom: the file needs the folder, and the source needs data.
    // They go in reverse, so the source is gone before the data it looks at, and the folder goes
    // last.
    const TempDir dir;
    const std::string path = dir.write("pass.kss", ThreeFrames());
    CaptureData data;
    CaptureTelemetry source{data};
};

// Follows table() through its life: null until build(), longer after extend(), null again after
// replaced().
TEST_F(CaptureTelemetryTest, TableIsThereOnlyOnceBuiltAndGoesWithTheCapture)
{
    EXPECT_EQ(source.table(), nullptr);
    EXPECT_FALSE(source.isLoading());
    EXPECT_EQ(source.emptyPlotText(), QString());
    // This number comes from the capture itself, as there is no table yet to count.
    EXPECT_EQ(source.lastFrameNumber(), std::size_t{3});

    source.build();
    ASSERT_NE(source.table(), nullptr);
    EXPECT_EQ(source.table()->frameCount(), std::size_t{3});

    // Live reception: the capture gains a frame, and the table its row.
    dir.write("pass.kss", ThreeFrames() + SatelliteRecord(kObcPayload));
    Load(path, data);
    source.extend();
    // Frame numbers start at 1 and run over all kinds: the first OBC beacon is frame 2, the
    // message is 3, so the added beacon is 4.
    EXPECT_EQ(source.table()->obc().frames, (std::vector<std::size_t>{2, 4}));

    source.replaced(QString::fromStdString(path));
    EXPECT_FALSE(source.isBuilt());
    EXPECT_EQ(source.table(), nullptr);
    // Where table() gives null, builtTable() still gives a table, an empty one.
    EXPECT_EQ(source.builtTable().frameCount(), std::size_t{0});
}

TEST_F(CaptureTelemetryTest, SavesTheCommandLinesCsvOrSaysWhyNot)
{
    source.build();
    const SourceCsv obc = source.csv(FrameKind::Obc);
    ASSERT_TRUE(obc.bytes.has_value());
    std::string expected = CsvHeader(FrameKind::Obc, false);
    AppendCsvRows(data, *source.table(), FrameKind::Obc, nullptr, expected);
    EXPECT_EQ(*obc.bytes, expected);
    // One line end closes the header and one the single OBC row.
    EXPECT_EQ(std::count(obc.bytes->begin(), obc.bytes->end(), '\n'), 2);
    EXPECT_EQ(obc.failure, QString());

    // A message is read from the file when it is saved: one that changed is not written.
    std::filesystem::resize_file(path, 0);
    // The loaded data still lists the message, but its file is now empty, so the result carries a
    // reason in place of bytes.
    const SourceCsv messages = source.csv(FrameKind::Message);
    EXPECT_FALSE(messages.bytes.has_value());
    EXPECT_TRUE(messages.failure.contains(QStringLiteral("the capture changed on disk")))
        << messages.failure.toStdString();

    // A build that meets the change still ends built, with nothing in the table.
    EXPECT_THROW(source.build(), CaptureError);
    // After a failed build table() is not null, so neither isBuilt() nor a table being there means
    // that the capture was read.
    EXPECT_TRUE(source.isBuilt());
    ASSERT_NE(source.table(), nullptr);
    EXPECT_EQ(source.table()->frameCount(), std::size_t{0});
}

// An archive of one station's three frames, and the source showing every frame of it.
class ArchiveTelemetryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        archive::Archive filled(archivePath);
        filled.importCapture(capturePath, "DL1ABC");
        show({});
    }

    // Brings the source to where a finished read leaves it, without waiting for another thread:
    // the snapshot is read here and then handed over.
    void show(const archive::FrameQuery& query)
    {
        // Nothing sets this flag, so the read runs to its end.
        const std::atomic<bool> notCancelled{false};
        const archive::Archive archive(archivePath, archive::ArchiveAccess::Read);
        std::optional<ArchiveSnapshot> snapshot = ReadArchiveSnapshot(archive, query, notCancelled);
        ASSERT_TRUE(snapshot.has_value());
        // read() comes first because it gives the source the path and the query that stateText()
        // puts into words, and because it drops the snapshot shown before. setSnapshot() therefore
        // has to come last.
        source.read(QString::fromStdString(archivePath), query);
        // The read on the loader's thread is left: the test shows its own.
        source.loader().cancel();
        source.setSnapshot(std::make_shared<ArchiveSnapshot>(std::move(*snapshot)));
    }

    const TempDir dir;
    const std::string capturePath = dir.write("pass.kss", ThreeFrames());
    const std::string archivePath = dir.file("archive.sqlite");
    ArchiveTelemetry source;
};

TEST_F(ArchiveTelemetryTest, SaysWhatWasReadAndWhatLimitedIt)
{
    const QString name = QString::fromStdString(archivePath);
    const std::int64_t day = 86400000;
    // The three frames lie within two seconds from kReceptionTime, so a range of 86400000 ms that
    // starts a day later holds none of them.
    const std::int64_t nextDay = static_cast<std::int64_t>(kReceptionTime) + day;
    struct Case
    {
        std::optional<std::int64_t> fromMs;
        std::optional<std::string> station;
        QString state;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, QStringLiteral("%1: 3 frames").arg(name)},
        {std::nullopt, "DL1ABC", QStringLiteral("%1: 3 frames received by DL1ABC").arg(name)},
        {std::nullopt, "OK2XYZ", QStringLiteral("%1: no frame received by OK2XYZ").arg(name)},
        {nextDay, std::nullopt, QStringLiteral("%1: no frame on these days").arg(name)},
        {nextDay, "DL1ABC", QStringLiteral("%1: no frame received by DL1ABC on these days").arg(name)},
    };
    for (const Case& c : cases) {
        archive::FrameQuery query;
        query.station = c.station;
        if (c.fromMs) {
            // Both ends are set together: a case is limited to one day or not limited in time at
            // all.
            query.fromMs = *c.fromMs;
            query.toMs = *c.fromMs + day;
        }
        show(query);
        EXPECT_EQ(source.stateText(), c.state);
    }
}

TEST_F(ArchiveTelemetryTest, ShowsTheSnapshotUnderTheArchivesNames)
{
    EXPECT_EQ(source.windowTitle(), QStringLiteral("Telemetry – station archive"));
    EXPECT_EQ(source.suggestedPath(QStringLiteral("-trx.csv")), QStringLiteral("station-archive-trx.csv"));
    EXPECT_EQ(source.emptyPlotText(), QString());
    // The archive's source gives 0 here although its table has three frames; the capture's source
    // gives its frame count.
    EXPECT_EQ(source.lastFrameNumber(), std::size_t{0});
    ASSERT_NE(source.table(), nullptr);
    EXPECT_EQ(source.table()->frameCount(), std::size_t{3});
    // frameDescription() returns a function from a frame number to its text. Without a snapshot
    // the function is empty, which tests as false below.
    EXPECT_EQ(source.frameDescription()(2), QStringLiteral("DL1ABC"));

    // A new read shows nothing old meanwhile; a cancel leaves nothing either.
    source.read(QString::fromStdString(archivePath), {});
    EXPECT_TRUE(source.isLoading());
    EXPECT_EQ(source.table(), nullptr);
    EXPECT_FALSE(source.frameDescription());
    EXPECT_EQ(source.stateText(), QString());
    source.cancel();
    EXPECT_FALSE(source.isLoading());
    EXPECT_EQ(source.snapshot(), nullptr);
    EXPECT_FALSE(source.csv(FrameKind::Obc).bytes.has_value());
}

TEST_F(ArchiveTelemetryTest, ReadsAFrameAgainWithItsReceptions)
{
    const std::optional<ArchivedFrameRead> read = source.readFrame(2);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->failure, QString());
    const archive::ArchivedFrame frame = read->frame();
    // Frame numbers start at 1 and ids at 0, so frame 2 is ids[1].
    EXPECT_EQ(frame.id, source.snapshot()->ids[1]);
    EXPECT_EQ(frame.kind, FrameKind::Obc);
    EXPECT_EQ(frame.timeMs, static_cast<std::int64_t>(kReceptionTime) + 1000);
    EXPECT_EQ(frame.stations, "DL1ABC");
    // The whole UI frame with its addresses comes back, not the payload alone.
    EXPECT_EQ(frame.bytes, kiss::UiFrame("CQ", kiss::kSatelliteCall, kObcPayload));
    ASSERT_EQ(read->receptions.size(), std::size_t{1});
    EXPECT_EQ(read->receptions[0].sourcePath, capturePath);

    // Frames past the snapshot's are none.
    EXPECT_FALSE(source.readFrame(0).has_value());
    // Numbers 1 to 3 are in range, so 0 and 4 are its nearest neighbours. They give no value at
    // all, unlike a frame gone from the archive, which gives a value with a failure text.
    EXPECT_FALSE(source.readFrame(4).has_value());

    // A frame taken out of the archive since it was read.
    archive::Archive(archivePath).forgetCapture(capturePath);
    // The snapshot still has its three ids, so number 2 is accepted and the loss shows only when
    // the archive is asked.
    const std::optional<ArchivedFrameRead> gone = source.readFrame(2);
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->failure,
        QStringLiteral("This frame is no longer in the archive %1 as it was read: Reload reads it again.")
            .arg(QString::fromStdString(archivePath)));
}

TEST_F(ArchiveTelemetryTest, SavesTheArchivesCsvOrSaysWhyNot)
{
    const SourceCsv csv = source.csv(FrameKind::Trx);
    ASSERT_TRUE(csv.bytes.has_value());
    // The empty query is the one SetUp showed, so both sides cover the same frames.
    EXPECT_EQ(*csv.bytes, ArchiveCsv(archive::Archive(archivePath, archive::ArchiveAccess::Read), {}, FrameKind::Trx));
    EXPECT_EQ(std::count(csv.bytes->begin(), csv.bytes->end(), '\n'), 2);

    // The archive is read again for the file: one gone since says so.
    std::filesystem::remove(archivePath);
    const SourceCsv failed = source.csv(FrameKind::Trx);
    EXPECT_FALSE(failed.bytes.has_value());
    // Only the path is looked for, which leaves the rest of the message free to change.
    EXPECT_TRUE(failed.failure.contains(QString::fromStdString(archivePath))) << failed.failure.toStdString();
}

} // namespace
