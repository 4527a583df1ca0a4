#pragma once

#include "archive/archive.h"

#include <memory>
#include <mutex>
#include <string>

namespace orvex::share {

// The station archive a run opens on its own thread, with a stop its owner can give from another
// thread: an archive server that does not answer never holds up the owner. Once open, the archive
// is left alone by stopOpening(), so that every answer a server gave is recorded.
class RunArchive
{
public:
    // The archive at location (empty for the default one); nothing is opened yet.
    explicit RunArchive(std::string location);

    // Opens the archive (again, after close()); throws archive::ArchiveError when it cannot be
    // opened, also when stopOpening() came while it was.
    archive::Archive& open();
    void close();
    archive::Archive& archive() const { return *archive_; }

    // From any thread: an opening going on fails at once, and so does every later one.
    void stopOpening();
    // From any thread: stops the opening and every wait on the archive's server, also once open.
    void interrupt();

private:
    const std::string location_;
    const std::shared_ptr<archive::ArchiveInterrupt> interrupt_ = std::make_shared<archive::ArchiveInterrupt>();
    std::mutex openingMutex_;
    bool opened_ = false;
    std::unique_ptr<archive::Archive> archive_;
};

} // namespace orvex::share
