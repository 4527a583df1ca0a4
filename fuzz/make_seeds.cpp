// Writes the fuzz targets' seed corpus: small captures made record by record with the KISS
// builder and the capture generator, and telemetry fields for the integer conversion. The same
// files come out on every run.
//   orvex-fuzz-seeds fuzz/corpus
#include "tools/kiss_builder/kiss_builder.h"
#include "tools/capture_generator/capture_generator.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace orvex::kiss;
using namespace std::string_literals;

constexpr std::uint64_t kPassStartMs = 1797154867000;
const std::string kTrx = "90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3";
const std::string kObc = "OBC,42,262923,4012,1620,-750,1180,410,-1320,640,188,1,3,0,263435,3F2A";

// Puts a payload in a UI frame from kSatelliteCall to CQ. Seeds with another sender, a cut frame
// or broken escapes have to bypass this and build their records from the lower-level calls.
std::string Satellite(std::string_view payload)
{
    return FrameRecord(UiFrame("CQ", kSatelliteCall, payload));
}

std::vector<std::pair<std::string, std::string>> CaptureSeeds()
{
    const std::string address = Address("CQ") + Address(kSatelliteCall, 0, true);
    // Literals with a zero byte need the s suffix here: "\0\x01\xDB\xDC"s is four bytes, but as a
    // plain C string it would end before the first. KISS writes C0 as DB DC and DB as DB DD; the
    // time 0x019A2B3CC0DB ends in both bytes and so exercises both pairs, whereas DB 41 and a lone
    // last DB are no pairs. The cut at 3000 bytes can leave the generated pass with an unfinished
    // last record.
    return {
        {"generated-pass.kss", GenerateCapture({.seed = 3, .passes = 1, .minimumBytes = 0}).substr(0, 3000)},
        {"raw-time-trx.kss", RawTimeRecord(kPassStartMs) + Satellite(kTrx)},
        {"escaped-time-obc.kss", EscapedTimeRecord(0x019A2B3CC0DB) + Satellite(kObc)},
        {"text-time-message.kss", TextTimeRecord("2026-12-14 05:10:34.123 UTC") + Satellite("Voil\xC0 \xDB 73")},
        {"other-station.kss",
         RawTimeRecord(kPassStartMs) + FrameRecord(UiFrame("APRS", "QB2ABC", ">hi")) + Satellite(kTrx)},
        {"short-beacons.kss", Satellite("90061,59") + Satellite("OBC,1,2") + Satellite("") + Satellite("7")},
        {"not-a-number.kss", Satellite("abc,59,3,2350,-512,5,7,QB2ABC,10,11,x1,$FF")},
        {"frame-without-payload.kss", RawRecord('\0', address + "\x03")},
        {"bad-escape-pair.kss", RawRecord('\0', Escape(address) + "\x03\xF0\xDB\x41pay\xDB")},
        {"escaped-short-time.kss", RawRecord('\x09', "\0\x01\xDB\xDC"s) + Satellite(kTrx)},
        {"time-block-then-data.kss", RawRecord('\x09', "\0\0\x01\x02\x03\x04\x05\x06\x41\xDB\xDD"s) + Satellite(kObc)},
        {"text-time-with-block.kss", RawRecord('\x09', "AB\0\xC0\x01\x02\x03\x04\x05\x06XY"s) + Satellite(kTrx)},
        {"time-record-is-satellite.kss", RawRecord('\x09', Escape(UiFrame("\0Q"s, kSatelliteCall, "hello")))},
        {"truncated-record.kss", Satellite(kTrx) + Satellite(kObc).substr(0, 30)},
        {"time-block-past-end.kss", Satellite(kTrx) + "\xC0\x09\0\0\x01"s},
        {"only-fends.kss", std::string(10, '\xC0')},
        {"empty-records.kss", "\xC0\x00\xC0\xC0\x09\xC0"s},
    };
}

// 2147483647 is the largest 32-bit signed integer, and too-big.txt is one more. The texts are
// written without a newline, so the blank in "12 " is its last byte and empty.txt has no bytes.
std::vector<std::pair<std::string, std::string>> IntegerSeeds()
{
    return {
        {"zero.txt", "0"},          {"negative-limit.txt", "-2147483648"}, {"positive-limit.txt", "2147483647"},
        {"too-big.txt", "2147483648"}, {"dollar-hex.txt", "$FFFFFFFF"},   {"zero-x-hex.txt", "0x7f"},
        {"x-hex.txt", "X1a"},       {"blanks-and-sign.txt", "  +12"},      {"trailing-blank.txt", "12 "},
        {"lone-sign.txt", "-"},     {"empty.txt", ""},                     {"lone-prefix.txt", "0x"},
        {"sign-before-hex.txt", "-$1"}, {"leading-zeros.txt", "000000000000000000000001"},
        {"uptime.txt", "90061"},    {"rssi.txt", "-3"},
    };
}

// A stream seed: the first byte says how many of the next bytes draw the chunk sizes (see
// stream_splitter_fuzzer.cpp), then the stream.
std::string StreamSeed(std::string_view sizes, std::string_view stream)
{
    // The count must stay below 8, because the reader takes the first byte modulo 8: eight sizes
    // would count as 0 and be read as stream.
    return std::string(1, static_cast<char>(sizes.size())) + std::string(sizes) + std::string(stream);
}

std::vector<std::pair<std::string, std::string>> StreamSeeds()
{
    const std::string frames = Satellite(kTrx) + FrameRecord(UiFrame("APRS", "QB2ABC", ">hi")) + Satellite(kObc);
    // "\xFA\x03" becomes the bytes 02 FA 03: two sizes used in turn, FA giving chunks of 1 <<
    // (0xFA - 0xF0 + 4) = 16384 bytes and 03 giving 1 + 3 = 4. The y body is three bytes short of
    // 64 KiB, the room for a KISS record's two C0 bytes and its type byte.
    return {
        {"frames-one-byte-chunks.bin", StreamSeed("\x00", frames)},
        {"source-times-mixed-chunks.bin",
            StreamSeed("\x02\x07\x0B", RawTimeRecord(kPassStartMs) + Satellite(kTrx) + EscapedTimeRecord(0x019A2B3CC0DB)
                    + Satellite(kObc) + TextTimeRecord("2026-12-14 05:10:34.123 UTC") + Satellite("73"))},
        {"short-escaped-time.bin", StreamSeed("\x04", RawRecord('\x09', "\0\x01"s) + Satellite(kTrx))},
        {"never-ending-record.bin",
            StreamSeed("\xFA\x03", "\xC0\x00"s + std::string(64 * 1024, 'x') + "\xC0"s + Satellite(kTrx))},
        {"record-at-the-limit.bin", StreamSeed("\xF9", RawRecord('\0', std::string(64 * 1024 - 3, 'y')) + Satellite(kObc))},
        {"cut-mid-record.bin", StreamSeed("\x05", Satellite(kTrx) + Satellite(kObc).substr(0, 20))},
    };
}

// Stops at the first file that fails. Files already in the folder under other names stay, so a
// renamed seed leaves its old file behind.
bool WriteAll(const std::filesystem::path& folder, const std::vector<std::pair<std::string, std::string>>& seeds)
{
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds) {
        // Binary mode keeps bytes such as 0A from being translated on Windows; trunc drops what a
        // longer, older seed left.
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::cerr << "orvex-fuzz-seeds: cannot write '" << (folder / name).string() << "'\n";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: orvex-fuzz-seeds CORPUS_FOLDER\n";
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    // The && stops at the first folder that fails, so the later ones are not written then.
    return WriteAll(corpus / "capture", CaptureSeeds()) && WriteAll(corpus / "integer", IntegerSeeds())
            && WriteAll(corpus / "stream", StreamSeeds())
        ? 0
        : 1;
}
