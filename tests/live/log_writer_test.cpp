// The log: appended to as it is, created with the user's umask, and a log that its last
// logger left inside a record gets that record closed before new ones go in.
#include "decode/live_capture.h"
#include "live/log_writer.h"
#include "tests/live/live_test_support.h"
#include "tests/support/temp_dir.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace orvex;
using namespace orvex::kiss;
using namespace orvex::test;

class LogWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void appendsToAnExistingLog();
    void createsTheLogWithTheUmask();
    void closesARecordItsLastLoggerLeftUnfinished_data();
    void closesARecordItsLastLoggerLeftUnfinished();
    void stopsLoggingWhenAWriteFails();
};

void LogWriterTest::appendsToAnExistingLog()
{
    TempDir dir;
    const std::string before = RawTimeRecord(1) + FrameRecord(kSatelliteFrame);
    const QString path = QString::fromStdString(dir.write("log.kss", before));
    live::LogWriter log;
    QString error;
    QVERIFY2(log.open(path, &error), qPrintable(error));
    log.write(FrameRecord(kOtherFrame));
    log.close();
    QCOMPARE(ReadFile(path.toStdString()), before + FrameRecord(kOtherFrame));
}

void LogWriterTest::createsTheLogWithTheUmask()
{
    TempDir dir;
    const mode_t previous = ::umask(027);
    live::LogWriter log;
    const QString path = QString::fromStdString(dir.file("new.kss"));
    QString error;
    const bool opened = log.open(path, &error);
    ::umask(previous);
    QVERIFY2(opened, qPrintable(error));
    struct stat status
    {
    };
    QCOMPARE(::stat(path.toLocal8Bit().constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t{0640});
}

void LogWriterTest::closesARecordItsLastLoggerLeftUnfinished_data()
{
    QTest::addColumn<QByteArray>("unfinished");
    const std::string frame = FrameRecord(kSatelliteFrame);
    QTest::newRow("inside a frame") << QByteArray::fromStdString(frame.substr(0, 9));
    QTest::newRow("after the opening byte") << QByteArray::fromStdString(frame.substr(0, 1));
    QTest::newRow("inside a raw time block") << QByteArray::fromStdString(RawTimeRecord(1).substr(0, 5));
    QTest::newRow("inside a text time record")
        << QByteArray::fromStdString(TextTimeRecord("2026-12-14 05:10").substr(0, 8));
}

// Everything before the cut and everything after it loads.
void LogWriterTest::closesARecordItsLastLoggerLeftUnfinished()
{
    QFETCH(QByteArray, unfinished);
    TempDir dir;
    const std::string before = RawTimeRecord(1) + FrameRecord(kSatelliteFrame);
    const QString path = QString::fromStdString(dir.write("log.kss", before + unfinished.toStdString()));
    live::LogWriter log;
    QString error;
    QVERIFY2(log.open(path, &error), qPrintable(error));
    log.write(ReceptionTimeRecord(2));
    log.write(FrameRecord(kSatelliteFrame));
    log.write(RawTimeRecord(3));
    log.write(FrameRecord(kSatelliteFrame));
    log.close();

    ReadResult read;
    const CaptureData logged = LoadLog(path, &read);
    QCOMPARE(read.ignoredTailBytes, std::uint64_t{0});
    QCOMPARE(logged.frameCount, std::size_t{3});
    for (std::size_t i = 0; i < logged.frameCount; ++i) {
        QCOMPARE(logged.escapedFrames[i], std::string_view(kSatelliteFrame));
        QVERIFY(logged.timeRecordOfFrame[i] != kNoTimeRecord);
        QCOMPARE(RecordMilliseconds(logged.timeRecords[logged.timeRecordOfFrame[i]]), std::uint64_t{i + 1});
    }
}

void LogWriterTest::stopsLoggingWhenAWriteFails()
{
    live::LogWriter log;
    QSignalSpy failed(&log, &live::LogWriter::failed);
    QString error;
    QVERIFY2(log.open("/dev/full", &error), qPrintable(error));
    log.write(FrameRecord(kSatelliteFrame));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
        QStringLiteral("cannot write the log '/dev/full': No space left on device; logging stopped"));
    QVERIFY(!log.isOpen());
    log.write(FrameRecord(kSatelliteFrame));
    QCOMPARE(failed.count(), 1);
}

QTEST_GUILESS_MAIN(LogWriterTest)
#include "log_writer_test.moc"
