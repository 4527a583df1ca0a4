/*
 * Switches the process's C locale for a while and produces the date and time texts that strftime
 * gives under it, as raw bytes or as UTF-8. The UTF-8 form starts from the raw bytes, finds their
 * character set from the name of the time locale and converts them with iconv. Both forms read the
 * locale in force at the call, so a ScopedLocale has to be alive around them.
 */
#include "tests/support/locale_texts.h"

#include <cerrno>
#include <clocale>
#include <ctime>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace orvex::test {

namespace {

// The character set of the time locale, found from its name: the process's LC_CTYPE may be
// another one (Qt switches it to UTF-8 when the environment's is not).
std::string TimeLocaleCodeset()
{
    // With a null name setlocale only reports the current one. The temporary locale takes just its
    // character type from that name, which is all that CODESET depends on.
    const locale_t time = ::newlocale(LC_CTYPE_MASK, std::setlocale(LC_TIME, nullptr), locale_t{});
    if (time == locale_t{})
        return "ANSI_X3.4-1968";
    std::string codeset = ::nl_langinfo_l(CODESET, time);
    ::freelocale(time);
    return codeset;
}

} // namespace

// previous_ is declared first and so is read before the switch. It is a copy, because a later
// setlocale call may overwrite the string returned.
ScopedLocale::ScopedLocale(const std::string& name)
    : previous_(std::setlocale(LC_ALL, nullptr))
    , ok_(std::setlocale(LC_ALL, name.c_str()) != nullptr)
{
    if (!ok_) {
        message_ = "locale " + name
            + " is not installed: install Debian's locales-all (scripts/install-deps.sh does), or add it to "
              "/etc/locale.gen and run locale-gen";
    }
}

ScopedLocale::~ScopedLocale()
{
    std::setlocale(LC_ALL, previous_.c_str());
}

std::string LocaleTestName(const std::string& locale)
{
    std::string name = locale;
    for (char& c : name) {
        if (c == '.' || c == '-' || c == '@')
            c = '_';
    }
    return name;
}

std::string StrftimeBytes(std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    ::gmtime_r(&time, &utc);
    char text[256];
    // For example, 86400 gives only the date and 86401 the date and time. A text that does not fit
    // gives length 0, hence an empty string.
    const std::size_t length = std::strftime(text, sizeof text, seconds % 86400 == 0 ? "%x" : "%x %X", &utc);
    return std::string(text, length);
}

std::string StrftimeAsUtf8(std::int64_t seconds)
{
    std::string bytes = StrftimeBytes(seconds);
    const std::string codeset = TimeLocaleCodeset();
    const iconv_t converter = ::iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return "conversion failed: iconv cannot convert from " + codeset;
    char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    char utf8[1024];
    char* out = utf8;
    std::size_t outLeft = sizeof utf8;
    const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    // Kept at once, since iconv_close may change errno.
    const int error = errno;
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
        return "conversion failed from " + codeset + ": errno " + std::to_string(error);
    // iconv has moved out past the last byte written; the buffer has no terminating zero.
    return std::string(utf8, static_cast<std::size_t>(out - utf8));
}

} // namespace orvex::test
