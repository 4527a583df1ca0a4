#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace orvex::test {

// A stand-in for a modem's KISS server on a loopback port: it plays a script of bytes to every
// client that connects, one step per pause, and counts what clients send (nothing, from a
// receive-only client).
class ByteServer : public QObject
{
    Q_OBJECT

public:
    struct Step
    {
        QByteArray bytes;
        // Pause before the bytes go out.
        int pauseMs = 0;
    };

    explicit ByteServer(QObject* parent = nullptr);

    // Listens on 127.0.0.1, on the given port or on one the system picks.
    bool listen(quint16 port = 0);
    void close();
    quint16 port() const { return server_.serverPort(); }

    // What each new client is played; closeAfter closes the connection after the last step.
    void setScript(QList<Step> steps, bool closeAfter = false);
    // Sends bytes to the connected clients now.
    void send(const QByteArray& bytes);
    // Closes every client connection (the server keeps listening).
    void dropClients();

    int connections() const { return connections_; }
    qint64 bytesFromClients() const { return bytesFromClients_; }

private:
    void onNewConnection();
    void playNextStep(QTcpSocket* client, int step);

    QTcpServer server_;
    QList<Step> steps_;
    bool closeAfter_ = false;
    QList<QPointer<QTcpSocket>> clients_;
    int connections_ = 0;
    qint64 bytesFromClients_ = 0;
};

// Joins the steps' bytes into one script step each.
QList<ByteServer::Step> Steps(std::initializer_list<QByteArray> chunks, int pauseMs = 0);

QByteArray Bytes(const std::string& bytes);

} // namespace orvex::test
