/*
 * Opens the archive with the lock free and locks just to publish it, so that another thread can
 * trigger the interrupt while the opening blocks.
 */
#include "share/run_archive.h"

#include <utility>

namespace orvex::share {

RunArchive::RunArchive(std::string location)
    : location_(std::move(location))
{
}

archive::Archive& RunArchive::open()
{
    close();
    auto opened = std::make_unique<archive::Archive>(location_, interrupt_);
    // Under one lock the trigger is checked and opened_ set, so stopOpening() either comes first
    // and fails the opening, or finds it open.
    const std::lock_guard lock(openingMutex_);
    // Stopped as it opened: its connection may already be closed.
    if (interrupt_->triggered())
        throw archive::ArchiveError("archive '" + opened->name() + "': stopped while it was opened");
    archive_ = std::move(opened);
    opened_ = true;
    return *archive_;
}

void RunArchive::close()
{
    {
        const std::lock_guard lock(openingMutex_);
        opened_ = false;
    }
    archive_.reset();
}

void RunArchive::stopOpening()
{
    const std::lock_guard lock(openingMutex_);
    if (!opened_)
        interrupt_->trigger();
}

void RunArchive::interrupt()
{
    interrupt_->trigger();
}

} // namespace orvex::share
