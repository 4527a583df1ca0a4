/*
 * Plays a script of byte chunks to each loopback client from timers on the Qt event loop, so the
 * thread must keep that loop running. Every connection walks the steps on its own: one timer
 * writes a chunk and arms the next. Clients are held by QPointer, which turns null when a socket
 * is deleted.
 */
#include "tests/live/byte_server.h"

#include <QHostAddress>

namespace orvex::test {

ByteServer::ByteServer(QObject* parent)
    : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &ByteServer::onNewConnection);
}

bool ByteServer::listen(quint16 port)
{
    return server_.listen(QHostAddress::LocalHost, port);
}

void ByteServer::close()
{
    // Listening stops first, so a client that reconnects as soon as it is dropped is refused.
    server_.close();
    dropClients();
}

void ByteServer::setScript(QList<Step> steps, bool closeAfter)
{
    steps_ = std::move(steps);
    closeAfter_ = closeAfter;
}

void ByteServer::send(const QByteArray& bytes)
{
    for (const auto& client : clients_) {
        if (client)
            client->write(bytes);
    }
}

void ByteServer::dropClients()
{
    for (const auto& client : clients_) {
        if (client) {
            client->disconnectFromHost();
            client->deleteLater();
        }
    }
    clients_.clear();
}

void ByteServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        ++connections_;
        clients_.append(client);
        connect(
            client, &QTcpSocket::readyRead, this, [this, client] { bytesFromClients_ += client->readAll().size(); });
        playNextStep(client, 0);
    }
}

void ByteServer::playNextStep(QTcpSocket* client, int step)
{
    const QPointer<QTcpSocket> alive(client);
    if (step == steps_.size()) {
        if (closeAfter_)
            client->disconnectFromHost();
        return;
    }
    // The client may have left and setScript() may have put in a shorter list during the pause, so
    // both are checked again when the timer fires.
    QTimer::singleShot(steps_[step].pauseMs, this, [this, alive, step] {
        if (!alive || alive->state() != QAbstractSocket::ConnectedState || step >= steps_.size())
            return;
        alive->write(steps_[step].bytes);
        playNextStep(alive, step + 1);
    });
}

QList<ByteServer::Step> Steps(std::initializer_list<QByteArray> chunks, int pauseMs)
{
    QList<ByteServer::Step> steps;
    for (const QByteArray& chunk : chunks)
        steps.append({chunk, pauseMs});
    return steps;
}

QByteArray Bytes(const std::string& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace orvex::test
