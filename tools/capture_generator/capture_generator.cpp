/*
 * Simulates what a ground station would log during satellite passes. GenerateCapture drives one
 * Generator through numbered passes; pass() steps a clock from event to event and writes a time
 * record, then a frame record, for each. Time records carry the station's own clock, while beacon
 * uptimes come from the clock without its offset. The random engine and the counters carry over
 * from pass to pass, so passes must be made in order, and an added or removed draw changes the
 * bytes that follow it.
 */
#include "tools/capture_generator/capture_generator.h"

#include "decode/civil_date.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <array>
#include <random>
#include <string_view>

namespace orvex::kiss {

namespace {

// The uptime counters count from this moment, whatever the station's passes are.
constexpr std::uint64_t kFirstPassMs = 1797154867000;
// Sixteen events of at most 23,999 ms each take under 6.4 minutes, so one pass ends long before
// the next begins.
constexpr std::uint64_t kPassSpacingMs = 96 * 60 * 1000;
constexpr int kEventsPerPass = 16;

constexpr std::array<std::string_view, 6> kStations = {"QB2ABC", "QE7XY", "QF3RAD", "QA9ZZ", "QC1MOB", "QD4PO"};

// Test messages; two carry the bytes 0xC0 (À) and 0xDB (Û) that KISS must escape.
constexpr std::array<std::string_view, 4> kMessages = {
    "Hello from ORVEX! 73 to all radio amateurs",
    "Voil\xC0 ORVEX en orbite, merci pour vos rapports",
    "Digipeater ON - please keep it short",
    "Br\xDBle beacon test 21\xB0" "C cabin",
};

class Generator
{
public:
    explicit Generator(const GeneratorOptions& options) : random_(options.seed), options_(options) { }

    std::string pass(int number)
    {
        std::string capture;
        std::uint64_t time = options_.firstPassMs + static_cast<std::uint64_t>(number) * kPassSpacingMs;
        for (int event = 0; event < kEventsPerPass; ++event) {
            time += 4000 + below(20000);
            // Made whether heard or not, so that every station's frames are the same.
            std::string record = timeRecord(time + static_cast<std::uint64_t>(options_.clockOffsetMs), number, event);
            // The frame gets the time without the clock offset, so two stations with different
            // offsets still hold identical frames. A negative offset works although it is cast to
            // unsigned: the sum wraps around to the earlier time.
            record += FrameRecord(frame(event, time));
            // Counts over all passes: with missEvery 5, events 5, 10 and 15 of the first pass are
            // dropped, then event 20, the fourth of the second pass.
            ++events_;
            if (options_.missEvery == 0 || events_ % static_cast<std::uint64_t>(options_.missEvery) != 0)
                capture += record;
        }
        return capture;
    }

private:
    // Gives 0 to n - 1; n must not be 0.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

    // Counts every record, the text one included. Passes and events count from 0, so the text
    // stamp is record 16 + 6 = 22; that is no multiple of 7, so it replaces no escaped record.
    std::string timeRecord(std::uint64_t time, int pass, int event)
    {
        ++timeRecords_;
        if (pass == 1 && event == 5)
            return TextTimeRecord(TextStamp(time));
        if (timeRecords_ % 7 != 0)
            return RawTimeRecord(time);
        // Escaping only shows when a time byte is 0xC0 or 0xDB: move the milliseconds onto one.
        const std::uint64_t low = timeRecords_ % 14 == 0 ? 0xC0 : 0xDB;
        // Record 7 ends in 0xDB, record 14 in 0xC0, and so on in turn. This moves the time by at
        // most 219 ms, less than the 4000 ms between events, so the records stay in time order.
        return EscapedTimeRecord((time & ~std::uint64_t {0xFF}) | low);
    }

    // Three rolls in ten give another station's frame. Otherwise the event number chooses: 4 and
    // 13 send a test message, the other even ones a TRX beacon, the other odd ones an OBC beacon.
    // The uptime is 262,923 seconds at kFirstPassMs, so a beacon ten seconds later reports
    // 262,933.
    std::string frame(int event, std::uint64_t time)
    {
        const std::uint32_t roll = below(10);
        if (roll < 3) {
            const std::string_view station = kStations[below(kStations.size())];
            // Kept for the next TRX beacon, which reports the station last heard.
            lastUser_ = station;
            return UiFrame("APRS", station, ">" + std::string(station) + " via ORVEX, grid JN" + std::to_string(below(90)));
        }
        // Signed: a station's passes may come before the counters' moment.
        const std::int64_t uptime
            = (static_cast<std::int64_t>(time) - static_cast<std::int64_t>(kFirstPassMs)) / 1000 + 86400 * 3 + 3723;
        if (event % 9 == 4)
            return UiFrame("CQ", kSatelliteCall, kMessages[messages_++ % kMessages.size()]);
        if (event % 2 == 0)
            return UiFrame("CQ", kSatelliteCall, trxBeacon(uptime));
        return UiFrame("CQ", kSatelliteCall, obcBeacon(uptime));
    }

    // Gives base to base + 399. Without the cast the sum would be unsigned, and a negative base
    // such as -900 would turn into a number above four thousand million.
    std::string temperature(int base) { return std::to_string(base + static_cast<int>(below(400))); }

    std::string trxBeacon(std::int64_t uptime)
    {
        // The counters move only when a TRX beacon is made and never fall from one beacon to the
        // next.
        digipeated_ += below(4);
        rxPackets_ += 1 + below(3);
        txPackets_ += 1 + below(2);
        return std::to_string(uptime) + "," + std::to_string(uptime + 4210000) + ",17," + temperature(2100) + ","
            + temperature(2400) + "," + temperature(2900) + "," + std::to_string(digipeated_) + "," + lastUser_ + ","
            + std::to_string(rxPackets_) + "," + std::to_string(txPackets_) + "," + std::to_string(40 + below(60))
            + "," + std::to_string(60 + below(50));
    }

    std::string obcBeacon(std::int64_t uptime)
    {
        return "OBC,42," + std::to_string(uptime) + "," + std::to_string(3900 + below(250)) + ","
            + temperature(1500) + "," + temperature(-900) + "," + temperature(1100) + "," + temperature(300) + ","
            + temperature(-1400) + "," + temperature(600) + "," + std::to_string(180 + below(20)) + ",1,3,0,"
            + std::to_string(uptime + 512) + "," + crc();
    }

    // Draws four hex digits at random; they are not computed from the payload.
    std::string crc()
    {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += kDigits[below(16)];
        return text;
    }

    static std::string TextStamp(std::uint64_t time)
    {
        const CivilDate date = DateOfDays(static_cast<std::int64_t>(time / 86400000));
        // Seconds since midnight: 1797154867000 ms leaves 34,867, which is 09:41:07.
        const std::uint64_t day = (time / 1000) % 86400;
        auto two = [](std::uint64_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
        std::string millis = std::to_string(time % 1000);
        // Pads to three digits, 7 to 007; the remainder is below 1000, so the count of zeros
        // cannot go negative.
        millis.insert(0, 3 - millis.size(), '0');
        return std::to_string(date.year) + "-" + two(static_cast<std::uint64_t>(date.month)) + "-"
            + two(static_cast<std::uint64_t>(date.day)) + " " + two(day / 3600) + ":" + two(day / 60 % 60) + ":" + two(day % 60) + "." + millis
            + " UTC";
    }

    std::mt19937 random_;
    GeneratorOptions options_;
    std::uint64_t events_ = 0;
    std::uint64_t timeRecords_ = 0;
    std::uint64_t messages_ = 0;
    std::uint64_t digipeated_ = 310;
    std::uint64_t rxPackets_ = 5120;
    std::uint64_t txPackets_ = 4800;
    // Set from the start, so that a TRX beacon sent before any station is heard still has a call
    // sign in its field.
    std::string lastUser_ = "QB2ABC";
};

} // namespace

std::string GenerateCapture(const GeneratorOptions& options)
{
    Generator generator(options);
    std::string capture;
    // Both limits must be met, and only whole passes are added, so the capture may exceed
    // minimumBytes. Raising either limit only appends: the earlier passes keep their bytes.
    for (int pass = 0; pass < options.passes || capture.size() < options.minimumBytes; ++pass)
        capture += generator.pass(pass);
    return capture;
}

} // namespace orvex::kiss
