#include "live/kiss_client.h"

#include <algorithm>

namespace orvex::live {

namespace {

// The reasons users meet every day, in the words of the status line; Qt's own text otherwise.
QString ErrorText(const QTcpSocket& socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("the modem closed the connection");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("host not found");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("network error: ") + socket.errorString();
    default:
        return socket.errorString();
    }
}

} // namespace

KissClient::KissClient(QObject* parent)
    : QObject(parent)
{
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &KissClient::attempt);
    connectTimer_.setSingleShot(true);
    connectTimer_.setInterval(kConnectTimeout);
    connect(&connectTimer_, &QTimer::timeout, this,
        [this] { onFailure(QStringLiteral("no answer within %1 s").arg(kConnectTimeout.count() / 1000)); });
}

KissClient::~KissClient()
{
    stop();
}

void KissClient::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    firstDelay_ = first;
    longestDelay_ = std::max(first, longest);
    nextDelay_ = first;
}

void KissClient::start(const QString& host, quint16 port)
{
    stop();
    host_ = host;
    port_ = port;
    nextDelay_ = firstDelay_;
    attempt();
}

void KissClient::stop()
{
    retryTimer_.stop();
    connectTimer_.stop();
    dropSocket();
}

void KissClient::dropSocket()
{
    if (!socket_)
        return;
    // Its signals must not reach us while it goes, nor after.
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
    connected_ = false;
}

void KissClient::attempt()
{
    dropSocket();
    receivedAny_ = false;
    socket_ = new QTcpSocket(this);
    // Bounds what Qt reads ahead of us; the rest waits in the kernel.
    socket_->setReadBufferSize(4 * kChunkSize);
    connect(socket_, &QTcpSocket::connected, this, &KissClient::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &KissClient::onReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { onFailure(ErrorText(*socket_)); });
    connect(socket_, &QTcpSocket::disconnected, this,
        [this] { onFailure(QStringLiteral("the modem closed the connection")); });
    emit connecting();
    connectTimer_.start();
    socket_->connectToHost(host_, port_, QIODevice::ReadOnly);
}

void KissClient::onConnected()
{
    connectTimer_.stop();
    connected_ = true;
    // A connection that goes quiet because the modem's host went away is found out in the end.
    socket_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    emit connected();
    onReadyRead();
}

void KissClient::onReadyRead()
{
    while (socket_ && socket_->bytesAvailable() > 0) {
        const QByteArray bytes = socket_->read(kChunkSize);
        if (bytes.isEmpty())
            break;
        receivedAny_ = true;
        emit received(bytes);
    }
}

void KissClient::onFailure(const QString& reason)
{
    if (!socket_)
        return;
    // What the modem sent before it closed is still to be read.
    onReadyRead();
    if (!socket_)
        return;
    const bool wasConnected = connected_;
    connectTimer_.stop();
    dropSocket();
    // A connection that brought bytes counts as a working modem: the waits start over. One that
    // was accepted and closed at once, again and again, is waited for longer each time.
    if (wasConnected && receivedAny_)
        nextDelay_ = firstDelay_;
    const std::chrono::milliseconds delay = nextDelay_;
    nextDelay_ = std::min(nextDelay_ * 2, longestDelay_);
    retryTimer_.start(delay);
    emit disconnected(reason, wasConnected, delay);
}

} // namespace orvex::live
