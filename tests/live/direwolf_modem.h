#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvex::test {

// A real sound-card modem for the tests: Dire Wolf decoding AFSK 1200 audio fed to its stdin and
// serving the frames on a KISS TCP port; it exits at the end of its input. Its process is
// killed when the object goes, whatever the test did.
class DirewolfModem
{
public:
    // True when direwolf, gen_packets and sox are installed; the reason otherwise.
    static bool available(QString* missing);
    // Returns audio samples (raw, 44100 Hz, 16-bit signed, mono) of AFSK 1200 packets, one per
    // line such as "QZ5XVR>CQ:Hello", made with gen_packets and sox in folder.
    static QByteArray packetAudio(const QString& folder, const QStringList& lines);
    // A free loopback port that direwolf takes (it takes none above 49151).
    static quint16 freePort();

    explicit DirewolfModem(QString folder);
    ~DirewolfModem();

    // Starts direwolf on the port and waits until it accepts KISS clients. False when it did not
    // come up (port taken, say); log() tells why.
    bool start(quint16 port);
    // Feeds the audio; direwolf decodes it and then waits for more, as a modem hears silence.
    // (Direwolf 1.6 at the end of its input exits only once its KISS clients have gone, and
    // does not always answer SIGTERM then, so the input stays open.)
    void play(const QByteArray& audio);
    // Ends direwolf as a user does (SIGTERM), killing it when it does not go.
    void stop();
    // What direwolf printed so far: what it decoded, or why it did not start.
    QString log();

private:
    QString folder_;
    std::unique_ptr<QProcess> process_;
    QString log_;
};

} // namespace orvex::test
