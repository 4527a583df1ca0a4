/*
 * Words a LiveStatus for the user in one line. StatusText takes StateLine's wording of the phase
 * and adds the connection time and the frame count where they apply.
 */
#include "live/live_session.h"

namespace orvex::live {

QString StateLine(const LiveStatus& status)
{
    switch (status.phase) {
    case LivePhase::Stopped:
        return QStringLiteral("stopped");
    case LivePhase::Connecting:
        return QStringLiteral("connecting to %1").arg(status.source);
    case LivePhase::Connected:
        return QStringLiteral("connected to %1").arg(status.source);
    case LivePhase::Retrying:
        // A lost connection is told by its error alone, while a failed attempt to connect names
        // the source too.
        if (status.connectionLost)
            return QStringLiteral("connection lost: %1; retrying in %2 s")
                .arg(status.lastError)
                .arg(status.retryInSeconds);
        return QStringLiteral("cannot connect to %1: %2; retrying in %3 s")
            .arg(status.source, status.lastError)
            .arg(status.retryInSeconds);
    case LivePhase::Following:
        if (!status.lastError.isEmpty())
            return QStringLiteral("following %1: %2").arg(status.source, status.lastError);
        return QStringLiteral("following %1").arg(status.source);
    }
    // A phase that matches no case gives an empty text.
    return {};
}

QString StatusText(const LiveStatus& status)
{
    QString text = StateLine(status);
    if (status.phase == LivePhase::Connected)
        text += QStringLiteral(" since %1 UTC").arg(status.since.toUTC().toString(QStringLiteral("HH:mm:ss")));
    // The count stays on show while retrying, so a lost connection can read "...; retrying in 5 s,
    // 2 frames received".
    if (status.phase != LivePhase::Stopped && status.phase != LivePhase::Connecting) {
        text += status.framesReceived == 1 ? QStringLiteral(", 1 frame received")
                                           : QStringLiteral(", %1 frames received").arg(status.framesReceived);
    }
    return text;
}

} // namespace orvex::live
