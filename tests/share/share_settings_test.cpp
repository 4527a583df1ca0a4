// The settings sharing needs: --location and --norad-id as the user writes them, and the
// messages that name what is missing or wrong before anything is sent.
#include "share/share_settings.h"
#include "share/wait_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvex::share;

namespace {

ShareSettings Complete()
{
    ShareSettings settings;
    settings.noradId = 99999;
    settings.callSign = "PY2XYZ";
    settings.location = StationLocation{-33.4489, -70.6693};
    return settings;
}

} // namespace

TEST(ParseLocation, TakesSignedDecimalDegrees)
{
    struct Case
    {
        const char* text;
        double latitude;
        double longitude;
    };
    const Case cases[] = {
        {"-33.4489,-70.6693", -33.4489, -70.6693},
        {"+35.6812,139.7671", 35.6812, 139.7671},
        {"90,-180", 90, -180},
        {" 12.5 , 7 ", 12.5, 7},
        {"0,.5", 0, 0.5},
        {"-0.,1", -0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LocationParse parsed = ParseLocation(c.text);
        ASSERT_TRUE(parsed.location.has_value()) << parsed.error;
        EXPECT_EQ(parsed.location->latitude, c.latitude);
        EXPECT_EQ(parsed.location->longitude, c.longitude);
        EXPECT_EQ(parsed.error, "");
    }
}

TEST(ParseLocation, RefusesAnythingElseSayingWhy)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const std::string usage = "--location takes LAT,LON in signed decimal degrees, such as -33.4489,-70.6693, not '";
    const Case cases[] = {
        {"", ""},
        {"-33.4489", "-33.4489"},
        {"-33.4489,", "-33.4489,"},
        {"-33.4489;-70.6693", "-33.4489;-70.6693"},
        {"33.4489S,70.6693W", "33.4489S,70.6693W"},
        {"1e1,2", "1e1,2"},
        {"nan,0", "nan,0"},
        {"inf,0", "inf,0"},
        {"1,2,3", "1,2,3"},
        {"--1,2", "--1,2"},
        {".,2", ".,2"},
        {"1..2,3", "1..2,3"},
        {"1 2,3", "1 2,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LocationParse parsed = ParseLocation(c.text);
        EXPECT_FALSE(parsed.location.has_value());
        EXPECT_EQ(parsed.error, usage + c.error + "'");
    }
    EXPECT_EQ(ParseLocation("90.5,0").error, "--location: the latitude 90.5 is outside -90 to 90");
    EXPECT_EQ(ParseLocation("-33,-180.0001").error, "--location: the longitude -180.0001 is outside -180 to 180");
}

TEST(ParseNoradId, TakesACatalogueNumber)
{
    EXPECT_EQ(ParseNoradId("99999"), 99999U);
    EXPECT_EQ(ParseNoradId("1"), 1U);
    EXPECT_EQ(ParseNoradId("007"), 7U);
    EXPECT_EQ(ParseNoradId("2147483647"), 2147483647U);
    for (const char* text : {"", "0", "-1", "+5", "2147483648", "99999x", " 5", "1e5", "4294967296"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseNoradId(text), std::nullopt);
    }
}

TEST(CheckShareSettings, NamesEachSettingThatIsMissingOrWrong)
{
    const std::string where = " or set it in the window's Station settings";
    struct Case
    {
        const char* name;
        void (*change)(ShareSettings&);
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"complete", [](ShareSettings&) {}, {}},
        {"no NORAD ID", [](ShareSettings& s) { s.noradId.reset(); }, {"no NORAD ID: give --norad-id" + where}},
        {"NORAD ID 0", [](ShareSettings& s) { s.noradId = 0; }, {"no NORAD ID: give --norad-id" + where}},
        {"no call sign", [](ShareSettings& s) { s.callSign.clear(); }, {"no call sign: give --station" + where}},
        {"no location", [](ShareSettings& s) { s.location.reset(); }, {"no location: give --location" + where}},
        {"location 0,0",
            [](ShareSettings& s) {
                s.location = StationLocation{0, -0.0};
            },
            {"no location (0,0 is taken for none): give --location" + where}},
        {"latitude out of range", [](ShareSettings& s) { s.location->latitude = -91; },
            {"the latitude -91 is outside -90 to 90: give --location" + where}},
        {"longitude not a number", [](ShareSettings& s) { s.location->longitude = std::nan(""); },
            {"the longitude nan is outside -180 to 180: give --location" + where}},
        {"call sign of 46 characters", [](ShareSettings& s) { s.callSign = std::string(46, 'A'); },
            {"the call sign '" + std::string(46, 'A') + "' is longer than 45 characters: give --station" + where}},
        {"server not http", [](ShareSettings& s) { s.server = "ftp://db.example/"; },
            {"the server address 'ftp://db.example/' is not an https:// or http:// address: give --server" + where}},
        {"server without host", [](ShareSettings& s) { s.server = "https:///api/"; },
            {"the server address 'https:///api/' is not an https:// or http:// address: give --server" + where}},
        {"server's password masked", [](ShareSettings& s) { s.server = "ftp://me:secret@db.example/"; },
            {"the server address 'ftp://me@db.example/' is not an https:// or http:// address: give --server" + where}},
        {"nothing given",
            [](ShareSettings& s) {
                s.noradId.reset();
                s.callSign.clear();
                s.location.reset();
            },
            {"no NORAD ID: give --norad-id" + where, "no call sign: give --station" + where,
                "no location: give --location" + where}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShareSettings settings = Complete();
        c.change(settings);
        EXPECT_EQ(CheckShareSettings(settings), c.problems);
    }
}

// The problems carry their setting, so that the command line names its option and the window its
// field without reading the text.
TEST(ShareSettingsProblems, NameTheSettingEachIsAbout)
{
    ShareSettings settings = Complete();
    settings.noradId.reset();
    settings.location->latitude = 91;
    settings.server = "ftp://db.example/";
    const std::vector<SettingProblem> problems = ShareSettingsProblems(settings);
    const std::vector<SettingProblem> expected{
        {ShareField::NoradId, "no NORAD ID"},
        {ShareField::Location, "the latitude 91 is outside -90 to 90"},
        {ShareField::Server, "the server address 'ftp://db.example/' is not an https:// or http:// address"},
    };
    EXPECT_EQ(problems, expected);
    const SettingProblem stored{
        ShareField::CallSign, "the call sign 'A B' in the window's Station settings holds a blank", true};
    EXPECT_EQ(CommandLineText(stored),
        "the call sign 'A B' in the window's Station settings holds a blank: give --station or correct it there");
    EXPECT_EQ(CommandLineText({ShareField::Version, "the version field 'x' is longer than 45 characters"}),
        "the version field 'x' is longer than 45 characters");
}

TEST(CheckShareSettings, CountsCharactersNotBytes)
{
    ShareSettings settings = Complete();
    // 45 characters, 90 bytes.
    settings.callSign.clear();
    for (int i = 0; i < 45; ++i)
        settings.callSign += "\xC3\xA9";
    EXPECT_TRUE(CheckShareSettings(settings).empty());
    EXPECT_EQ(Utf8Characters(settings.callSign), 45U);
    settings.server = "http://127.0.0.1:8080/api/telemetry/";
    EXPECT_TRUE(CheckShareSettings(settings).empty());
    EXPECT_EQ(std::string(kDefaultServer), "https://db.satnogs.org/api/telemetry/");
    EXPECT_EQ(ShareSettings{}.server, kDefaultServer);
}

// The API token goes only over HTTPS, or over plain HTTP to this machine itself.
TEST(SecretServerProblem, RefusesPlainHttpToAnotherMachine)
{
    struct Case
    {
        const char* server;
        bool refused;
    };
    const Case cases[] = {
        {"https://db.satnogs.org/api/telemetry/", false},
        {"http://127.0.0.1:8080/api/telemetry/", false},
        {"http://127.3.4.5/api/telemetry/", false},
        {"http://localhost:8080/api/telemetry/", false},
        {"http://[::1]:8080/api/telemetry/", false},
        {"http://db.satnogs.org/api/telemetry/", true},
        {"HTTP://192.168.1.10/api/telemetry/", true},
        {"http://[::ffff:10.0.0.1]/api/telemetry/", true},
        {"ftp://db.satnogs.org/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretServerProblem(c.server).empty(), !c.refused) << c.server;
}

// Every run says a wait alike: a short one without its time, a longer one in whole seconds
// rounded up.
TEST(WaitText, SaysWhenTheRunGoesOnOnlyForAWaitWorthSaying)
{
    using std::chrono::milliseconds;
    const std::string reason = "the server answered 503 Service Unavailable";
    EXPECT_EQ(WaitText(reason, milliseconds(499), "sending again"), reason);
    EXPECT_EQ(WaitText(reason, milliseconds(500), "sending again"), reason + "; sending again in 1 s");
    EXPECT_EQ(WaitText(reason, milliseconds(4000), "asking again"), reason + "; asking again in 4 s");
    EXPECT_EQ(WaitText(reason, milliseconds(4001), "asking again"), reason + "; asking again in 5 s");
}
