#pragma once

#include <cstdint>
#include <string>

namespace orvex::test {

// Locales the reception time is checked in: Chinese characters, Hangul, Arabic, Thai, Cyrillic
// and Latin scripts in UTF-8, and two legacy character sets, one of them multibyte.
inline constexpr const char* kReceptionTimeLocales[] = {
    "ja_JP.UTF-8",
    "zh_CN.UTF-8",
    "ko_KR.UTF-8",
    "ar_EG.UTF-8",
    "th_TH.UTF-8",
    "ru_RU.UTF-8",
    "de_DE.UTF-8",
    "en_US.UTF-8",
    "ja_JP.EUC-JP",
    "de_DE.ISO-8859-1",
};

// Sets every category of this process's C locale to name, and puts the previous ones back when it
// goes. For tests only: the locale is the whole process's.
class ScopedLocale
{
public:
    explicit ScopedLocale(const std::string& name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // Whether the locale exists; the message says how to install it when it does not.
    bool ok() const { return ok_; }
    const std::string& message() const { return message_; }

private:
    std::string previous_;
    bool ok_;
    std::string message_;
};

// Returns a test's name for a locale: "ja_JP.UTF-8" gives "ja_JP_UTF_8".
std::string LocaleTestName(const std::string& locale);

// Returns what strftime writes for seconds since 1970 in UTC under the current time locale: its
// short date and time ("%x %X"), only the date at exactly midnight, converted to UTF-8 with iconv
// from the time locale's character set. Returns a text starting with "conversion failed" when
// that conversion fails.
std::string StrftimeAsUtf8(std::int64_t seconds);

// Returns the same in the time locale's own character set, as strftime writes it.
std::string StrftimeBytes(std::int64_t seconds);

} // namespace orvex::test
