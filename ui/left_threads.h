#pragma once

#include <atomic>
#include <memory>
#include <thread>

namespace orvex::ui {

// Threads that no window waits for any more: a dialog that closes while its thread still waits
// on an archive's server (interrupted, it ends soon on its own) leaves the thread here instead
// of blocking the window. Those that have ended are joined at the next call, the others when
// the program exits, so that none outlives the program's end.
void LeaveRunning(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended);

} // namespace orvex::ui
