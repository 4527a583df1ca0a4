/*
 * Passes newly archived frames on for sharing by driving run_, and turns that run's signals into
 * counts and notices. Between start() and stop(), framesArchived() starts gather_, and its timeout
 * asks run_ to send what is pending. Outside that span active_ keeps the timer from starting.
 */
#include "live/live_sharer.h"

namespace orvex::live {

namespace {

constexpr int kGatherMs = 200;

} // namespace

LiveSharer::LiveSharer(const QString& location, const share::ShareSettings& settings, QObject* parent)
    : QObject(parent)
    , run_(location, settings, share::SharingRun::Mode::Continuous)
{
    gather_.setSingleShot(true);
    gather_.setInterval(kGatherMs);
    connect(&gather_, &QTimer::timeout, &run_, &share::SharingRun::sendPending);
    connect(&run_, &share::SharingRun::progress, this,
        [this](std::size_t shared, std::size_t refused, std::size_t waiting) {
            // The order changes here: progress gives refused before waiting, statusChanged the
            // reverse. All three have the same type, so the compiler would not catch a swap.
            emit statusChanged(shared, waiting, refused);
        });
    connect(&run_, &share::SharingRun::waiting, this, &LiveSharer::notice);
    connect(&run_, &share::SharingRun::finished, this, &LiveSharer::onFinished);
    connect(&run_, &share::SharingRun::failed, this, [this](const QString& reason) {
        emit notice(
            QStringLiteral("cannot share the received frames: %1; trying again with the next frame").arg(reason));
    });
}

LiveSharer::~LiveSharer() = default;

void LiveSharer::start()
{
    active_ = true;
    run_.start();
}

void LiveSharer::stop()
{
    active_ = false;
    gather_.stop();
    run_.cancel();
}

void LiveSharer::framesArchived()
{
    // A running timer is left alone, so a steady flow of frames cannot delay sending beyond one
    // interval.
    if (active_ && !gather_.isActive())
        gather_.start();
}

void LiveSharer::onFinished(const share::ShareSummary& summary)
{
    switch (summary.stop) {
    case share::StopKind::Settings:
        emit notice(QStringLiteral("sharing ") + QString::fromStdString(summary.stopReason));
        break;
    case share::StopKind::Outbox:
        emit notice(QStringLiteral("sharing ") + QString::fromStdString(summary.stopReason)
            + QStringLiteral("; it starts again with the next frame"));
        break;
    case share::StopKind::None:
    case share::StopKind::Unreachable:
    case share::StopKind::Cancelled:
        break;
    }
}

} // namespace orvex::live
