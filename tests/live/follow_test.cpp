// Following a capture that another logger writes: appended records show within a second, a
// record cut in the middle waits for its end, and a file truncated or replaced is read again.
#include "live/capture_follower.h"
#include "live/live_session.h"
#include "tests/live/live_test_support.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

using namespace orvex;
using namespace orvex::kiss;
using namespace orvex::test;

namespace {

constexpr int kWaitMs = 20000;

// The file is closed on return, so the bytes are handed to the system by then and the follower can
// find them.
void Append(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The number goes into the message, so a test can tell which frame it got.
std::string Satellite(int number)
{
    return SatelliteFrame("message " + std::to_string(number));
}

} // namespace

class FollowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsRecordsAnotherProcessAppends();
    void waitsForARecordCutInTheMiddle();
    void readsATruncatedFileAgainFromItsStart();
    void readsAReplacedFileAgainFromItsStart();
    void refusesAFileThatCannotBeRead();

private:
    void follow();

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<CaptureData> data_;
    std::unique_ptr<live::LiveSession> session_;
    std::string path_;
};

void FollowTest::init()
{
    dir_ = std::make_unique<TempDir>();
    data_ = std::make_unique<CaptureData>();
    data_->startFolder = dir_->path();
    session_ = std::make_unique<live::LiveSession>(*data_);
    // Each test starts from one time record and two frames, of which only the satellite one is
    // shown.
    path_ = dir_->write("followed.kss", RawTimeRecord(1) + FrameRecord(Satellite(1)) + FrameRecord(kOtherFrame));
}

void FollowTest::cleanup()
{
    session_.reset();
    data_.reset();
    dir_.reset();
}

// The counts are compared without waiting, because followCapture has read what the file already
// holds by the time it returns. A failed check returns from this helper only, not from the test
// that called it.
void FollowTest::follow()
{
    QString error;
    QVERIFY2(session_->followCapture(QString::fromStdString(path_), &error), qPrintable(error));
    QCOMPARE(data_->frameCount, std::size_t{1});
    QCOMPARE(session_->status().phase, live::LivePhase::Following);
    QCOMPARE(data_->hexFilePath, dir_->file("followed.HEX"));
}

void FollowTest::showsRecordsAnotherProcessAppends()
{
    follow();
    const std::string more = dir_->write("more.kss", RawTimeRecord(2) + FrameRecord(Satellite(2)));
    QSignalSpy added(session_.get(), &live::LiveSession::framesAdded);
    QProcess appender;
    // A shell in its own process does the appending. With -c, the arguments after the script
    // become $0 and $1, so the paths need no quoting inside it.
    appender.start(
        "/bin/sh", {"-c", "cat \"$0\" >> \"$1\"", QString::fromStdString(more), QString::fromStdString(path_)});
    QVERIFY(appender.waitForFinished(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(data_->frameCount, std::size_t{2}, kWaitMs);
    // The signal carries the number of frames shown in total: one frame was added here, and the
    // value is 2.
    QCOMPARE(added.last().at(0).value<std::size_t>(), std::size_t{2});
    QCOMPARE(data_->unescapedFrames[1], std::string_view(Satellite(2)));
    // Time record 0 came with the first read, so the appended one is number 1, and the new frame
    // belongs to it.
    QCOMPARE(data_->timeRecordOfFrame[1], std::size_t{1});
    // Two frames from the first read, one of them not shown, and one appended make three.
    QTRY_COMPARE_WITH_TIMEOUT(session_->status().framesReceived, std::size_t{3}, kWaitMs);
}

void FollowTest::waitsForARecordCutInTheMiddle()
{
    follow();
    const std::string record = FrameRecord(Satellite(2));
    // The first 12 bytes leave the record without its end.
    Append(path_, record.substr(0, 12));
    // Longer than two size checks: the cut record is not shown, whole or in part.
    QTest::qWait(3 * live::CaptureFollower::kCheckIntervalMs);
    QCOMPARE(data_->frameCount, std::size_t{1});
    // With the rest in place the frame must equal one written whole, so the first part was neither
    // lost nor taken twice.
    Append(path_, record.substr(12));
    QTRY_COMPARE_WITH_TIMEOUT(data_->frameCount, std::size_t{2}, kWaitMs);
    QCOMPARE(data_->escapedFrames[1], std::string_view(Satellite(2)));
}

void FollowTest::readsATruncatedFileAgainFromItsStart()
{
    follow();
    // Created after the first read, so it counts only resets that come later.
    QSignalSpy reset(session_.get(), &live::LiveSession::captureReset);
    QVERIFY(QFile::resize(QString::fromStdString(path_), 0));
    // One frame is shorter than the time record and two frames it replaces, so the file has shrunk
    // even if no check falls between the truncation and this write.
    Append(path_, FrameRecord(Satellite(7)));
    // The follower may or may not see the file while it is empty, so the number of resets is not
    // fixed. The count of 1 is tested before the frame is indexed, since the data can be empty for
    // a while.
    QTRY_VERIFY_WITH_TIMEOUT(
        reset.count() >= 1 && data_->frameCount == 1 && data_->escapedFrames[0] == std::string_view(Satellite(7)),
        kWaitMs);
    // The new content has no time record, so the one read earlier must be gone, and following adds
    // none of its own.
    QCOMPARE(data_->timeRecords.size(), std::size_t{0});
}

void FollowTest::readsAReplacedFileAgainFromItsStart()
{
    follow();
    QSignalSpy reset(session_.get(), &live::LiveSession::captureReset);
    // Rotation: the file is renamed away and a new one takes its path.
    const std::string rotated = dir_->file("followed.1.kss");
    QVERIFY(QFile::rename(QString::fromStdString(path_), QString::fromStdString(rotated)));
    const std::string fresh = RawTimeRecord(3) + FrameRecord(Satellite(3)) + FrameRecord(Satellite(4));
    // Written under another name and then renamed, so the followed path never shows a half-written
    // file.
    dir_->write("followed.kss.new", fresh);
    QVERIFY(QFile::rename(QString::fromStdString(dir_->file("followed.kss.new")), QString::fromStdString(path_)));
    QTRY_COMPARE_WITH_TIMEOUT(reset.count(), 1, kWaitMs);
    // The new file has as many records as the old one, but both its frames are from the satellite,
    // so two are shown instead of one.
    QTRY_COMPARE_WITH_TIMEOUT(data_->frameCount, std::size_t{2}, kWaitMs);
    QCOMPARE(data_->escapedFrames[0], std::string_view(Satellite(3)));
}

void FollowTest::refusesAFileThatCannotBeRead()
{
    // A mark with no frames behind it: a refused file must leave the data as it was, which the
    // count shows at the end.
    data_->frameCount = 5;
    QString error;
    const QString missing = QString::fromStdString(dir_->file("missing.kss"));
    QVERIFY(!session_->followCapture(missing, &error));
    QCOMPARE(error, QStringLiteral("cannot read capture file '%1': No such file or directory").arg(missing));
    // A folder exists, unlike the missing file, and is refused for a reason of its own.
    QVERIFY(!session_->followCapture(QString::fromStdString(dir_->path()), &error));
    QVERIFY2(error.endsWith("not a regular file"), qPrintable(error));
    QCOMPARE(data_->frameCount, std::size_t{5});
    QVERIFY(!session_->isActive());
}

QTEST_GUILESS_MAIN(FollowTest)
#include "follow_test.moc"
