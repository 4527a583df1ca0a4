#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace orvex::live {

// Receives the byte stream of a modem's KISS TCP server and connects again by itself after a
// refused or dropped connection, waiting 1 s and then twice as long each time up to 30 s. It
// never sends a byte: a KISS client that sends can key the transmitter, so the socket is opened
// for reading only.
class KissClient : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFirstRetryDelay{1000};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{30000};
    // An attempt that neither connects nor fails by then (a host that drops the packets) is
    // given up and retried.
    static constexpr std::chrono::milliseconds kConnectTimeout{10000};

    explicit KissClient(QObject* parent = nullptr);
    ~KissClient() override;

    // Tests shorten the waits; the delay doubles from first up to longest.
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    void start(const QString& host, quint16 port);
    void stop();

signals:
    void connecting();
    void connected();
    // Bytes as they came, at most kChunkSize at a time.
    void received(const QByteArray& bytes);
    // The attempt failed (wasConnected false) or the connection dropped (true); the next attempt
    // comes in retryDelay.
    void disconnected(const QString& reason, bool wasConnected, std::chrono::milliseconds retryDelay);

private:
    static constexpr qint64 kChunkSize = 64 * 1024;

    void attempt();
    void onConnected();
    void onReadyRead();
    void onFailure(const QString& reason);
    void dropSocket();

    QString host_;
    quint16 port_ = 0;
    QPointer<QTcpSocket> socket_;
    QTimer retryTimer_;
    QTimer connectTimer_;
    std::chrono::milliseconds firstDelay_ = kFirstRetryDelay;
    std::chrono::milliseconds longestDelay_ = kLongestRetryDelay;
    std::chrono::milliseconds nextDelay_ = kFirstRetryDelay;
    bool connected_ = false;
    bool receivedAny_ = false;
};

} // namespace orvex::live
