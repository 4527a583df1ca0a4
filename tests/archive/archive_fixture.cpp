#include "tests/archive/archive_fixture.h"

#include "decode/telemetry_text.h"
#include "tools/kiss_builder/kiss_builder.h"

namespace orvex::test {

std::string TrxPayload(int uptime)
{
    return std::to_string(uptime) + ",4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70";
}

std::string ObcPayload(int uptime)
{
    return "OBC,42," + std::to_string(uptime) + ",3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC";
}

std::string SatelliteFrame(std::string_view payload)
{
    return kiss::UiFrame("CQ", kiss::kSatelliteCall, payload);
}

std::string Timed(std::int64_t timeMs, std::string_view payload)
{
    return kiss::RawTimeRecord(static_cast<std::uint64_t>(timeMs)) + kiss::FrameRecord(SatelliteFrame(payload));
}

std::string Untimed(std::string_view payload)
{
    return kiss::FrameRecord(SatelliteFrame(payload));
}

std::string Dump(const archive::Archive& archive, const archive::FrameQuery& query)
{
    std::string dump;
    archive.forEachFrame(query, [&dump](const archive::ArchivedFrame& frame) {
        if (frame.timeMs == archive::kNoTime)
            dump += "-";
        else
            AppendIsoTime(frame.timeMs, dump);
        dump += "|" + std::string(FrameKindName(frame.kind)) + "|" + std::string(frame.stations) + "|";
        dump += frame.bytes.size() > 16 ? frame.bytes.substr(16) : std::string_view();
        dump += "\n";
        return true;
    });
    return dump;
}

void ArchiveTest::SetUp()
{
    if (GetParam() == ArchiveBackendKind::Postgres && !ArchiveLocation::PostgresAvailable())
        GTEST_SKIP() << "no PostgreSQL test server (run under pg_virtualenv)";
    place_ = std::make_unique<ArchiveLocation>(GetParam());
    archive_ = std::make_unique<archive::Archive>(place_->location());
}

archive::ImportResult ArchiveTest::importAs(const std::string& name, const std::string& station, const std::string& bytes)
{
    return archive_->importCapture(place_->dir().write(name, bytes), station);
}

std::string BackendName(const testing::TestParamInfo<ArchiveBackendKind>& info)
{
    return info.param == ArchiveBackendKind::Sqlite ? "sqlite" : "postgres";
}

std::string OpenError(
    const std::string& location, archive::ArchiveAccess access, std::shared_ptr<archive::ArchiveInterrupt> interrupt)
{
    try {
        archive::Archive archive(location, access, std::move(interrupt));
    } catch (const archive::ArchiveError& error) {
        return error.what();
    }
    return "opened";
}

} // namespace orvex::test
