#include "decode/locale_charset.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <string_view>

namespace orvex {

namespace {

constexpr char kReplacement = '?';
constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// The character set of the time locale's texts. It can differ from LC_CTYPE's (LC_TIME set on its
// own), and strftime writes the time locale's bytes.
const char* TimeLocaleCodeset()
{
#ifdef __GLIBC__
    return ::nl_langinfo(_NL_TIME_CODESET);
#else
    return ::nl_langinfo(CODESET);
#endif
}

bool IsUtf8(const char* codeset)
{
    return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Returns the length of the well-formed UTF-8 character at the start of bytes, or 0 when there is
// none: a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF or a
// character cut short.
std::size_t Utf8CharacterLength(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The range of the second byte narrows for the leads that would otherwise allow overlong forms,
    // surrogates or code points past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(bytes[i])))
            return 0;
    }
    return length;
}

void AppendCheckedUtf8(std::string_view bytes, std::string& out)
{
    // Runs of well-formed characters are copied whole.
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = Utf8CharacterLength(bytes.substr(i));
        if (length != 0) {
            i += length;
            continue;
        }
        out.append(bytes.substr(run, i - run)).push_back(kReplacement);
        run = ++i;
    }
    out.append(bytes.substr(run));
}

// Keeps ASCII and replaces every other byte: for a character set iconv does not know.
void AppendAsciiOnly(std::string_view bytes, std::string& out)
{
    for (const char byte : bytes)
        out.push_back(static_cast<unsigned char>(byte) < 0x80 ? byte : kReplacement);
}

// What iconv_open returns when it cannot convert.
iconv_t NoDescriptor()
{
    return reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
}

// An iconv descriptor from one character set to UTF-8. Opening one costs far more than a frame's
// decoding, so it is kept from call to call while the locale's character set stays the same.
class ToUtf8Converter
{
public:
    ToUtf8Converter() = default;
    ToUtf8Converter(const ToUtf8Converter&) = delete;
    ToUtf8Converter& operator=(const ToUtf8Converter&) = delete;
    ~ToUtf8Converter() { close(); }

    void append(const char* codeset, std::string_view bytes, std::string& out)
    {
        if (codeset_ != codeset) {
            close();
            codeset_ = codeset;
            descriptor_ = ::iconv_open("UTF-8", codeset);
        }
        if (descriptor_ == NoDescriptor())
            AppendAsciiOnly(bytes, out);
        else
            convert(bytes, out);
    }

private:
    void convert(std::string_view bytes, std::string& out)
    {
        ::iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        // iconv's interface takes the input as char** but does not write through it.
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char buffer[256];
        for (;;) {
            char* outAt = buffer;
            std::size_t outLeft = sizeof buffer;
            // With the input used up, one more call writes what ends the output's shift state.
            const bool ending = inLeft == 0;
            const std::size_t result = ending ? ::iconv(descriptor_, nullptr, nullptr, &outAt, &outLeft)
                                              : ::iconv(descriptor_, &in, &inLeft, &outAt, &outLeft);
            const int error = errno;
            out.append(buffer, static_cast<std::size_t>(outAt - buffer));
            if (result == kIconvFailed && error == E2BIG)
                continue;
            if (ending)
                return;
            if (result == kIconvFailed) {
                // EILSEQ: not a character of the set; EINVAL: a character cut short at the end.
                out.push_back(kReplacement);
                ++in;
                --inLeft;
            }
        }
    }

    void close()
    {
        if (descriptor_ != NoDescriptor())
            ::iconv_close(descriptor_);
        descriptor_ = NoDescriptor();
    }

    std::string codeset_;
    iconv_t descriptor_ = NoDescriptor();
};

} // namespace

void TimeLocaleTextToUtf8(std::string& text, std::size_t from)
{
    const auto high = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
        [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
    if (high == text.end())
        return;
    const auto start = static_cast<std::size_t>(high - text.begin());
    thread_local std::string localeBytes;
    localeBytes.assign(text, start);
    text.resize(start);

    const char* codeset = TimeLocaleCodeset();
    if (IsUtf8(codeset)) {
        AppendCheckedUtf8(localeBytes, text);
        return;
    }
    thread_local ToUtf8Converter converter;
    converter.append(codeset, localeBytes, text);
}

} // namespace orvex
