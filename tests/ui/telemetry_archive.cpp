#include "tests/ui/telemetry_archive.h"

#include "archive/archive.h"
#include "station/station_settings.h"
#include "tests/ui/fixture_captures.h"

namespace orvex::test {

namespace {

constexpr std::uint64_t kMinute = 60000;
constexpr std::uint64_t kDay = 86400000;
constexpr std::uint64_t kSlowClock = 1500;

} // namespace

std::string ObcPayload(int batteryMv)
{
    return "OBC,12,3600," + std::to_string(batteryMv) + ",2100,2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD";
}

void StoreArchiveLocation(const std::string& archive)
{
    station::StationSettings settings;
    settings.archive = QString::fromStdString(archive);
    station::StoreStationSettings(settings);
}

TwoStationArchive::TwoStationArchive()
    : archive(dir.file("archive.sqlite"))
{
    std::string first = kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(ObcPayload(4000))
        + kiss::RawTimeRecord(kReceptionTime + kMinute);
    firstOffset = first.size();
    first += SatelliteRecord(ObcPayload(4001)) + OtherStationRecord()
        + kiss::RawTimeRecord(kReceptionTime + 2 * kMinute) + SatelliteRecord("hello")
        + kiss::RawTimeRecord(kReceptionTime + kDay) + SatelliteRecord(ObcPayload(4002)) + SatelliteRecord(kTrxPayload);
    std::string second = kiss::RawTimeRecord(kReceptionTime + kMinute - kSlowClock);
    secondOffset = second.size();
    second += SatelliteRecord(ObcPayload(4001)) + kiss::RawTimeRecord(kReceptionTime + 2 * kMinute - kSlowClock)
        + SatelliteRecord("hello") + kiss::RawTimeRecord(kReceptionTime + 2 * kDay - kSlowClock)
        + SatelliteRecord(ObcPayload(4003));
    firstCapture = dir.write("DL1ABC.kss", first);
    secondCapture = dir.write("OK2XYZ.kss", second);
    archive::Archive filled(archive);
    filled.importCapture(firstCapture, "DL1ABC");
    filled.importCapture(secondCapture, "OK2XYZ");
    StoreArchiveLocation(archive);
}

} // namespace orvex::test
