#pragma once

#include "archive/archive.h"
#include "ui/left_threads.h"

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

namespace orvex::ui {

struct ArchiveSnapshot;

// Reads the station archive for the Telemetry window on a thread of its own, with an Archive of
// its own, so that the window stays responsive while a million frames are read and decoded.
// One read at a time: a new one cancels the one under way. A cancelled read ends on its own
// thread, at once when it waits on a server (ui/left_threads.h): neither cancel() nor a new
// read waits for it.
class ArchiveLoader : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveLoader(QObject* parent = nullptr);
    // Cancels the read under way.
    ~ArchiveLoader() override;

    // Reads the frames query selects from the archive at location (as the station settings name
    // it; empty for the default). Ends in loaded() or failed().
    void load(const QString& location, const archive::FrameQuery& query);
    void cancel();
    bool isLoading() const { return m_loading; }

signals:
    void loaded(std::shared_ptr<orvex::ui::ArchiveSnapshot> snapshot);
    // Why the archive could not be read.
    void failed(const QString& reason);

private:
    // Cancels the read under way and leaves its thread to end on its own.
    void leave();

    // Shared with every read's thread.
    std::shared_ptr<ThreadOutlet<ArchiveLoader>> m_outlet;
    // The read under way, shared with its thread.
    std::shared_ptr<LeftThreadState> m_read;
    std::thread m_thread;
    bool m_loading = false;
};

} // namespace orvex::ui
