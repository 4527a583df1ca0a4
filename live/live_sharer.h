#pragma once

#include "share/share_settings.h"
#include "share/share_summary.h"
#include "share/sharing_run.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>

namespace orvex::live {

// Shares the station's receptions with the SatNOGS DB during live reception: after frames are
// archived, every pending reception of the station goes out oldest first, with
// share::ShareSender's rules, driven by a Continuous share::SharingRun; while the server cannot
// be reached the frames wait and go out later. The run works on a thread of its own with its own
// connection to the archive, so that neither a slow server nor a slow archive holds up reception
// or the log.
class LiveSharer : public QObject
{
    Q_OBJECT

public:
    // Shares from the archive at location (empty for the default one) with settings. Nothing is
    // sent before start().
    LiveSharer(const QString& location, const share::ShareSettings& settings, QObject* parent = nullptr);
    // Stops, as stop() does, and ends the thread.
    ~LiveSharer() override;

    // Starts sending; settings that cannot be used give a notice and nothing is sent.
    void start();
    // Stops sending: a POST still waiting is abandoned and its frame stays pending for later.
    void stop();
    // Frames went into the archive: they go out after those before them.
    void framesArchived();

signals:
    // The frames the server stored and refused since start(), and those still waiting.
    void statusChanged(std::size_t shared, std::size_t waiting, std::size_t refused);
    // Something the user should read: why frames wait, why sharing stopped.
    void notice(const QString& text);

private:
    void onFinished(const share::ShareSummary& summary);

    share::SharingRun run_;
    // Frames archived close together are sent on after one look at the archive.
    QTimer gather_;
    bool active_ = false;
};

} // namespace orvex::live
