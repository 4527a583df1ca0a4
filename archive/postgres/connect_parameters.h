#pragma once

// What connecting to the server takes, which SQLite, opening a file by its path, has no need of:
// the URI's parameters as libpq reads them, the timeouts of a server that may keep silent or be
// gone, and where the connection goes, for the messages that name it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace orvex::archive::postgres {

// How long a server may keep silent; nothing for as long as it takes.
using Timeout = std::optional<std::chrono::milliseconds>;

// What a connection is opened with: the URI's parameters as libpq's own parser reads them, with
// TCP keepalives added where the URI sets none, and how long connecting may take.
struct ConnectParameters
{
    std::vector<std::string> keywords;
    std::vector<std::string> values;
    Timeout connectTimeout;
};

// The parameters of uri. A URI that libpq cannot read, or that it would read otherwise than its
// writer meant, throws ArchiveError naming name, with none of passwords in the message.
ConnectParameters ConnectParametersOf(
    const std::string& uri, const std::string& name, const std::vector<std::string>& passwords);

// How long a statement may wait for the server's answer: $ORVEX_ARCHIVE_ANSWER_TIMEOUT seconds,
// else 600 s.
Timeout AnswerTimeout();

// The server that connection is connected or connecting to, as "host:port" (or the socket's path).
std::string ServerOf(const pg_conn* connection);

// "10 s", "0.5 s".
std::string SecondsText(std::chrono::milliseconds timeout);

} // namespace orvex::archive::postgres
