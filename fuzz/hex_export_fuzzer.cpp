// Takes any bytes as a capture, exports its frames into a temporary folder and checks the
// export: one line per frame, each a valid hex line of the frame's unescaped bytes ending in
// CR LF, and nothing but the export left in the folder.
#include "decode/hex_export.h"
#include "decode/unescape.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/parsed_capture.h"

#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// A folder of its own for the run's exports, in memory when /dev/shm is there: every export
// is synced to disk before it is renamed.
class ExportFolder
{
public:
    ExportFolder()
    {
        const char* base = std::getenv("ORVEX_FUZZ_TMPDIR");
        if (base == nullptr)
            base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/orvex-hex-fuzz-XXXXXX";
        ORVEX_FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~ExportFolder()
    {
        ::unlink(exportPath().c_str());
        ::rmdir(path_.c_str());
    }
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    std::string exportPath() const { return path_ + "/capture.HEX"; }

    // Returns the names in the folder.
    std::string entries() const
    {
        std::string names;
        DIR* folder = ::opendir(path_.c_str());
        ORVEX_FUZZ_CHECK(folder != nullptr);
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names += name + "/";
        }
        ::closedir(folder);
        return names;
    }

private:
    std::string path_;
};

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Returns the bytes of a hex line, checking that it is one: two upper-case digits and a blank
// per byte.
std::string BytesOfHexLine(std::string_view line)
{
    ORVEX_FUZZ_CHECK(line.size() % 3 == 0);
    std::string bytes;
    for (std::size_t i = 0; i < line.size(); i += 3) {
        const int high = HexDigitValue(line[i]);
        const int low = HexDigitValue(line[i + 1]);
        ORVEX_FUZZ_CHECK(high >= 0 && low >= 0 && line[i + 2] == ' ');
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

void CheckExport(std::string_view content, const orvex::CaptureData& data)
{
    std::size_t line = 0;
    while (!content.empty()) {
        const std::size_t end = content.find("\r\n");
        ORVEX_FUZZ_CHECK(end != std::string_view::npos);
        ORVEX_FUZZ_CHECK(line < data.frameCount);
        ORVEX_FUZZ_CHECK(BytesOfHexLine(content.substr(0, end)) == data.unescapedFrames[line]);
        content.remove_prefix(end + 2);
        ++line;
    }
    ORVEX_FUZZ_CHECK(line == data.frameCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static const ExportFolder folder;
    orvex::fuzz::ParsedCapture parsed;
    orvex::fuzz::ParseInChunks(std::string_view(reinterpret_cast<const char*>(bytes), size), {}, parsed);
    orvex::UnescapeFrames(parsed.data);
    parsed.data.hexFilePath = folder.exportPath();

    ORVEX_FUZZ_CHECK(orvex::ExportHexFile(parsed.data) == " Writing capture.HEX");
    std::ifstream file(folder.exportPath(), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    CheckExport(content.str(), parsed.data);
    ORVEX_FUZZ_CHECK(folder.entries() == "capture.HEX/");
    return 0;
}
