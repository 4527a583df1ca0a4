#include "archive/archive_uri.h"

#include "archive/archive.h"
#include "decode/integer_text.h"

#include <algorithm>
#include <cctype>
#include <libpq-fe.h>
#include <optional>

namespace orvex::archive {

namespace {

constexpr std::string_view kMask = "***";
constexpr std::size_t kNone = std::string_view::npos;

// Where a URI's authority starts, after "scheme://"; kNone for a path.
std::size_t AfterScheme(std::string_view text)
{
    const std::size_t separator = text.find("://");
    if (separator == kNone || separator == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return kNone;
    for (std::size_t i = 1; i < separator; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return kNone;
    }
    return separator + 3;
}

// The '@' that ends the user part as libpq reads it: the first one before any '/'.
std::size_t LibpqUserEnd(std::string_view text, std::size_t start)
{
    const std::size_t end = text.find_first_of("@/", start);
    return end != kNone && text[end] == '@' ? end : kNone;
}

// The '@' that ends the user part as a person may have meant it: the last one before the query,
// which starts after libpq's end of the user part.
std::size_t WidestUserEnd(std::string_view text, std::size_t start)
{
    const std::size_t libpq = LibpqUserEnd(text, start);
    const std::size_t query = std::min(text.find('?', libpq == kNone ? start : libpq), text.size());
    const std::size_t at = text.substr(0, query).rfind('@');
    return at != kNone && at >= start ? at : kNone;
}

// [colon, end) of the password of the user part, by the widest of the readings above.
std::optional<std::pair<std::size_t, std::size_t>> UserPassword(std::string_view text, std::size_t start)
{
    const std::size_t libpq = LibpqUserEnd(text, start);
    const std::size_t widest = WidestUserEnd(text, start);
    std::size_t end = libpq == kNone ? widest : widest == kNone ? libpq : std::max(libpq, widest);
    if (end == kNone)
        return std::nullopt;
    const std::size_t colon = text.find(':', start);
    if (colon == kNone || colon >= end)
        return std::nullopt;
    return std::make_pair(colon, end);
}

// %XX escapes decoded; a broken one stays as it is.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() ? DigitValue(text[i + 1], 16) : -1;
        const int low = i + 2 < text.size() ? DigitValue(text[i + 2], 16) : -1;
        if (text[i] == '%' && high >= 0 && low >= 0) {
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
            continue;
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

bool IsPasswordKey(std::string_view key)
{
    std::string name = PercentDecoded(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "password";
}

// The query of a URI: after the first '?' that follows its user part.
std::size_t QueryStart(std::string_view text, std::size_t start)
{
    const auto user = UserPassword(text, start);
    const std::size_t query = text.find('?', user ? user->second : start);
    return query == kNone ? kNone : query + 1;
}

// Replaces every password in a URI: the one of its user part (user:password@host) and any
// password=… parameter; with an empty replacement they go whole, with what set them apart.
std::string ReplacePassword(std::string_view uri, std::string_view replacement)
{
    std::string result(uri);
    const std::size_t start = AfterScheme(result);
    if (start == kNone)
        return result; // a path
    if (const auto user = UserPassword(result, start)) {
        // Without a password its colon goes too.
        const std::size_t from = replacement.empty() ? user->first : user->first + 1;
        result.replace(from, user->second - from, replacement);
    }
    std::size_t at = QueryStart(result, start);
    while (at != kNone && at <= result.size()) {
        std::size_t end = std::min(result.find('&', at), result.size());
        const std::size_t equals = result.find('=', at);
        if (equals < end && IsPasswordKey(std::string_view(result).substr(at, equals - at))) {
            if (!replacement.empty()) {
                result.replace(equals + 1, end - equals - 1, replacement);
                end = equals + 1 + replacement.size();
            } else if (result[at - 1] == '&') {
                // The parameter goes whole, with the & before it.
                result.erase(at - 1, end - at + 1);
                if (at - 1 >= result.size())
                    break;
                continue;
            } else if (end < result.size()) {
                result.erase(at, end + 1 - at);
                continue;
            } else {
                result.erase(at - 1);
                break;
            }
        }
        if (end >= result.size())
            break;
        at = end + 1;
    }
    return result;
}

} // namespace

bool IsPostgresUri(std::string_view location)
{
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string MaskPassword(std::string_view uri)
{
    return ReplacePassword(uri, kMask);
}

std::string RemovePassword(std::string_view uri)
{
    return ReplacePassword(uri, "");
}

std::string_view SchemeOf(std::string_view location)
{
    const std::size_t start = AfterScheme(location);
    return start == kNone ? std::string_view() : location.substr(0, start - 3);
}

std::vector<std::string> PasswordsIn(std::string_view location)
{
    std::vector<std::string> found;
    const auto add = [&found](std::string_view raw) {
        found.emplace_back(raw);
        found.push_back(PercentDecoded(raw));
    };
    const std::size_t start = AfterScheme(location);
    if (start != kNone) {
        const std::size_t colon = location.find(':', start);
        for (const std::size_t end : {LibpqUserEnd(location, start), WidestUserEnd(location, start)}) {
            if (end != kNone && colon < end)
                add(location.substr(colon + 1, end - colon - 1));
        }
        for (std::size_t at = QueryStart(location, start); at != kNone && at < location.size();) {
            const std::size_t end = std::min(location.find('&', at), location.size());
            const std::size_t equals = location.find('=', at);
            if (equals < end && IsPasswordKey(location.substr(at, equals - at)))
                add(location.substr(equals + 1, end - equals - 1));
            at = end + 1;
        }
    }
    // And what libpq itself takes for the password.
    char* error = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(std::string(location).c_str(), &error)) {
        for (const PQconninfoOption* option = options; option->keyword; ++option) {
            if (std::string_view(option->keyword) == "password" && option->val)
                found.emplace_back(option->val);
        }
        PQconninfoFree(options);
    }
    PQfreemem(error);
    std::erase(found, std::string());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::string HidePasswords(std::string text, const std::vector<std::string>& passwords)
{
    std::vector<std::string> longestFirst = passwords;
    std::sort(longestFirst.begin(), longestFirst.end(),
        [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& password : longestFirst) {
        if (password.empty())
            continue;
        for (std::size_t at = text.find(password); at != kNone; at = text.find(password, at + kMask.size()))
            text.replace(at, password.size(), kMask);
    }
    return text;
}

bool UserPartIsAmbiguous(std::string_view uri)
{
    const std::size_t start = AfterScheme(uri);
    if (start == kNone)
        return false;
    const std::size_t libpq = LibpqUserEnd(uri, start);
    const std::size_t widest = WidestUserEnd(uri, start);
    if (libpq == widest)
        return false;
    const std::size_t end = libpq == kNone ? widest : widest == kNone ? libpq : std::max(libpq, widest);
    return uri.find(':', start) < end;
}

} // namespace orvex::archive
