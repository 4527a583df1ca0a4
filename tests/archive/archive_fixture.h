#pragma once

#include "archive/archive.h"
#include "tests/archive/archive_location.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvex::test {

// 2026-12-13 09:41:42.093 UTC.
inline constexpr std::int64_t kPassStartMs = 1797154902093;

// Satellite frames and captures made of them.
std::string TrxPayload(int uptime);
std::string ObcPayload(int uptime);
// A satellite frame with the payload.
std::string SatelliteFrame(std::string_view payload);
// A reception-time record of time, then the frame's record.
std::string Timed(std::int64_t timeMs, std::string_view payload);
// The frame's record alone, without a time before it.
std::string Untimed(std::string_view payload);

// One line per frame of the archive, in its order: "TIME|KIND|STATIONS|PAYLOAD", TIME as
// ISO 8601 or "-" for none.
std::string Dump(const archive::Archive& archive, const archive::FrameQuery& query = {});

// The message of the ArchiveError that opening the archive at location throws, or "opened".
std::string OpenError(const std::string& location, archive::ArchiveAccess access = archive::ArchiveAccess::Write,
    std::shared_ptr<archive::ArchiveInterrupt> interrupt = {});

// The suites that run on both backends take the backend as their parameter; the PostgreSQL
// cases skip themselves when no test server runs.
class ArchiveTest : public testing::TestWithParam<ArchiveBackendKind>
{
protected:
    void SetUp() override;

    ArchiveLocation& place() { return *place_; }
    archive::Archive& archive() { return *archive_; }
    // Writes a capture into the test's folder and imports it.
    archive::ImportResult importAs(const std::string& name, const std::string& station, const std::string& bytes);

    std::unique_ptr<ArchiveLocation> place_;
    std::unique_ptr<archive::Archive> archive_;
};

std::string BackendName(const testing::TestParamInfo<ArchiveBackendKind>& info);

} // namespace orvex::test
