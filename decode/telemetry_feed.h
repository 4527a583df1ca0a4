#pragma once

#include "decode/beacon_fields.h"
#include "decode/frame_reader.h"
#include "decode/telemetry_table.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvex {

// Builds a capture's telemetry table from its frames as ReadCaptureFile reads them
// (ReadCallbacks::frameRead), so that opening a capture with its Telemetry window on screen reads
// the file once. The rows are decoded on a thread of the feed's own while the file is still being
// read; a batch of frames is copied for it, since the reader's block is reused.
//
//   TelemetryTableFeed feed(table, fileBytes);
//   callbacks.frameRead = [&feed](const FrameBytes& f, FrameKind k) { feed.add(f, k); };
//   ReadCaptureFile(path, data, callbacks);
//   feed.finish();
//
// The table is the one TelemetryTable(data) builds, and must not be used before finish returns.
class TelemetryTableFeed
{
public:
    // fileBytes, the capture's size, sizes the table's lists ahead.
    TelemetryTableFeed(TelemetryTable& table, std::uint64_t fileBytes);
    // Stops the thread; after a failed read the table holds a part of the frames.
    ~TelemetryTableFeed();
    TelemetryTableFeed(const TelemetryTableFeed&) = delete;
    TelemetryTableFeed& operator=(const TelemetryTableFeed&) = delete;

    // The next frame of the capture; its bytes need to live only during the call.
    void add(const FrameBytes& frame, FrameKind kind);
    // Adds the frames still waiting and waits until every row is in the table; rethrows what
    // failed on the thread (std::bad_alloc).
    void finish();

private:
    struct Batch;

    void send();
    void work();
    void stop();

    TelemetryTable& table_;
    std::unique_ptr<Batch> filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Batch>> full_;
    std::vector<std::unique_ptr<Batch>> free_;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace orvex
