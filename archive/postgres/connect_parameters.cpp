#include "archive/postgres/connect_parameters.h"

#include "archive/archive.h"
#include "archive/archive_uri.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>

namespace orvex::archive::postgres {

namespace {

constexpr std::chrono::milliseconds kConnectTimeout{10000};
constexpr std::chrono::milliseconds kAnswerTimeout{600000};
// libpq's least connect_timeout, in seconds: it takes 1 for 2.
constexpr int kLeastConnectSeconds = 2;

// TCP keepalives, so that a server whose machine or network is gone is noticed within about
// 25 s even in the middle of a statement; and data it does not acknowledge for 30 s ends the
// connection.
constexpr const char* kKeepalives[][2] = {
    {"keepalives", "1"},
    {"keepalives_idle", "10"},
    {"keepalives_interval", "5"},
    {"keepalives_count", "3"},
    {"tcp_user_timeout", "30000"},
};

// A positive number of seconds from the environment, else fallback.
std::chrono::milliseconds SecondsFromEnvironment(const char* variable, std::chrono::milliseconds fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e9)
        return fallback;
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

// libpq's parser ends a message on a URI it cannot read with the part it stumbled on, or the
// whole URI, in quotes: the message goes without it, as the archive's name shows the URI masked.
std::string WithoutQuotedTail(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    const std::size_t tail = message.find(": \"");
    if (tail != std::string::npos && message.back() == '"')
        message.erase(tail);
    return message;
}

[[noreturn]] void Fail(const std::string& name, const std::string& reason, const std::vector<std::string>& passwords)
{
    throw ArchiveError("archive '" + name + "': " + HidePasswords(reason, passwords));
}

} // namespace

ConnectParameters ConnectParametersOf(
    const std::string& uri, const std::string& name, const std::vector<std::string>& passwords)
{
    if (UserPartIsAmbiguous(uri)) {
        Fail(name,
            "an '@' or a '/' in the user name or the password is to be written as %40 or %2F (the URI's user part "
            "ends at its first '@')",
            passwords);
    }
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        const std::string reason = error ? WithoutQuotedTail(error) : "out of memory";
        PQfreemem(error);
        Fail(name, reason, passwords);
    }
    ConnectParameters parameters;
    std::optional<std::string> connectTimeout;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val)
            continue;
        parameters.keywords.emplace_back(option->keyword);
        parameters.values.emplace_back(option->val);
        if (parameters.keywords.back() == "connect_timeout")
            connectTimeout = option->val;
    }
    PQconninfoFree(options);
    for (const auto& [keyword, value] : kKeepalives) {
        if (std::find(parameters.keywords.begin(), parameters.keywords.end(), keyword) == parameters.keywords.end()) {
            parameters.keywords.emplace_back(keyword);
            parameters.values.emplace_back(value);
        }
    }
    if (!connectTimeout) {
        parameters.connectTimeout = SecondsFromEnvironment("ORVEX_ARCHIVE_CONNECT_TIMEOUT", kConnectTimeout);
        return parameters;
    }
    // As libpq's own clients read it: whole seconds, none for 0 or less.
    int seconds = 0;
    const char* end = connectTimeout->data() + connectTimeout->size();
    const auto [stop, problem] = std::from_chars(connectTimeout->data(), end, seconds);
    if (problem != std::errc() || stop != end || connectTimeout->empty())
        Fail(name, "invalid integer value \"" + *connectTimeout + "\" for connection option \"connect_timeout\"",
            passwords);
    if (seconds > 0)
        parameters.connectTimeout = std::chrono::seconds(std::max(seconds, kLeastConnectSeconds));
    return parameters;
}

Timeout AnswerTimeout()
{
    return SecondsFromEnvironment("ORVEX_ARCHIVE_ANSWER_TIMEOUT", kAnswerTimeout);
}

std::string ServerOf(const pg_conn* connection)
{
    auto* open = const_cast<pg_conn*>(connection);
    const char* hostText = PQhost(open);
    const char* portText = PQport(open);
    const std::string host = hostText ? hostText : "";
    const std::string port = portText && *portText ? portText : "5432";
    if (host.empty())
        return "/var/run/postgresql/.s.PGSQL." + port; // libpq's default socket
    if (host.starts_with('/'))
        return host + "/.s.PGSQL." + port;
    if (host.find(':') != std::string::npos)
        return "[" + host + "]:" + port;
    return host + ":" + port;
}

std::string SecondsText(std::chrono::milliseconds timeout)
{
    const long long ms = timeout.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text + " s";
}

} // namespace orvex::archive::postgres
