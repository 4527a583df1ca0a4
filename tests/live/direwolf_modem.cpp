/*
 * Runs direwolf as a software modem that hears audio on its standard input, and makes such audio
 * from packet text with gen_packets and sox. A test checks available(), picks a port with
 * freePort(), calls start() and then play(); packetAudio() needs no running modem. What direwolf
 * prints is gathered in log_, which carries on across restarts.
 */
#include "tests/live/direwolf_modem.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>

namespace orvex::test {

namespace {

constexpr int kStartMs = 20000;
constexpr int kStopMs = 5000;
// Direwolf 1.6 falls back to 8001 for a KISS port above this one.
constexpr quint16 kHighestPort = 49151;
constexpr quint16 kLowestPort = 20000;

// Counts as success only when the tool ends in time, normally and with status 0. One still running
// at the limit is killed when the QProcess is destroyed.
bool RunTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    return tool.waitForFinished(kStartMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

bool DirewolfModem::available(QString* missing)
{
    // Stops at the first tool not found. missing is written only in that case and must then point
    // to a string.
    for (const char* tool : {"direwolf", "gen_packets", "sox"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            *missing = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)").arg(tool);
            return false;
        }
    }
    return true;
}

// The files have fixed names in folder, so a later call overwrites them. An empty result means
// that a step failed.
QByteArray DirewolfModem::packetAudio(const QString& folder, const QStringList& lines)
{
    QFile text(folder + "/lines.txt");
    if (!text.open(QIODevice::WriteOnly))
        return {};
    text.write((lines.join('\n') + '\n').toLatin1());
    // Closing writes out the buffered lines before gen_packets reads the file.
    text.close();
    if (!RunTool("gen_packets", {"-o", "frames.wav", "lines.txt"}, folder))
        return {};
    // Raw output drops the WAV header, and the 44100 samples a second match the ARATE that start()
    // configures.
    if (!RunTool("sox", {"frames.wav", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "1", "frames.raw"},
            folder))
        return {};
    QFile raw(folder + "/frames.raw");
    return raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
}

quint16 DirewolfModem::freePort()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // bounded() excludes its upper limit, so the + 1 lets kHighestPort itself be drawn.
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(kLowestPort, kHighestPort + 1));
        // Free on every address: direwolf listens on all of them.
        QTcpServer probe;
        // The probe releases the port when it goes out of scope, which leaves it to direwolf.
        // After 100 failed draws the result is 0.
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    return 0;
}

DirewolfModem::DirewolfModem(QString folder)
    : folder_(std::move(folder))
{
}

DirewolfModem::~DirewolfModem()
{
    stop();
}

bool DirewolfModem::start(quint16 port)
{
    // Ends an earlier run first, so start() can also serve as a restart.
    stop();
    QFile config(folder_ + "/dw.conf");
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("ADEVICE stdin null\nARATE 44100\nCHANNEL 0\nMODEM 1200\nKISSPORT %1\nAGWPORT 0\n")
                     .arg(port)
                     .toLatin1());
    config.close();

    process_ = std::make_unique<QProcess>();
    process_->setWorkingDirectory(folder_);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start("direwolf", {"-c", "dw.conf", "-t", "0", "-q", "hd", "-"});
    if (!process_->waitForStarted(kStartMs))
        return false;
    const QByteArray ready
        = QStringLiteral("Ready to accept KISS TCP client application 0 on port %1").arg(port).toLatin1();
    QByteArray output;
    const QDeadlineTimer deadline(kStartMs);
    // The ready line can arrive in parts, so the search covers all output so far. Waiting in
    // slices of 100 ms lets the loop notice an early exit or the deadline.
    while (!output.contains(ready) && !deadline.hasExpired()) {
        if (process_->state() == QProcess::NotRunning)
            break;
        process_->waitForReadyRead(100);
        output += process_->readAll();
    }
    // Kept on failure too, so log() can show why the modem did not get ready.
    log_ += QString::fromLocal8Bit(output);
    return output.contains(ready);
}

void DirewolfModem::play(const QByteArray& audio)
{
    // Needs a process from start(). write() only queues the audio; the event loop passes it on.
    process_->write(audio);
}

QString DirewolfModem::log()
{
    if (process_)
        log_ += QString::fromLocal8Bit(process_->readAll());
    return log_;
}

void DirewolfModem::stop()
{
    if (!process_)
        return;
    // Asks direwolf to end and gives it kStopMs before killing it.
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(kStopMs)) {
            process_->kill();
            process_->waitForFinished(kStartMs);
        }
    }
    // The last output is taken before the process object, and its buffer with it, goes away.
    log_ += QString::fromLocal8Bit(process_->readAll());
    process_.reset();
}

} // namespace orvex::test
