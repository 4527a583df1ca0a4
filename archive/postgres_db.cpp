/*
 * Wraps libpq so that its results and connection are released by destructors and its errors
 * surface as ArchiveError. A caller fills Params, whose parallel arrays execute() hands to the
 * server in binary, and reads the answer through the Result it gets back. Each server result goes
 * into a Result before check() looks at it, so a throw still frees it. The script and COPY paths
 * go through the same check(), which also keeps the SQLSTATE for lastState().
 */
#include "archive/postgres_db.h"

#include "archive/archive.h"

#include <arpa/inet.h>
#include <cstring>
#include <libpq-fe.h>

namespace orvex::archive::postgres {

namespace {

constexpr int kBinary = 1;

// Fills from the last byte backwards, so the lowest byte ends up last: 258 (0x0102) gives six zero
// bytes, then 01 02.
std::string BigEndian(std::int64_t value)
{
    std::string bytes(8, '\0');
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 7; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
    return bytes;
}

// libpq ends its messages with a line break, and some run over several lines.
std::string OneLine(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    // A line break becomes one space and tabs vanish, so "a\n\tb\n" comes out as "a b".
    std::string line;
    for (const char c : text) {
        if (c == '\t')
            continue;
        line.push_back(c == '\n' ? ' ' : c);
    }
    return line;
}

} // namespace

// The types' object ids, as the server's catalogue numbers them.
constexpr unsigned int kInt8 = 20;
constexpr unsigned int kBytea = 17;
constexpr unsigned int kText = 25;

void Params::push(std::string value, bool isNull, unsigned int type)
{
    // The size must be read before the move below empties value. All five vectors grow together,
    // since libpq reads them by the same index.
    lengths_.push_back(static_cast<int>(value.size()));
    values_.push_back(std::move(value));
    isNull_.push_back(isNull);
    formats_.push_back(kBinary);
    types_.push_back(type);
}

Params& Params::add(std::int64_t value)
{
    push(BigEndian(value), false, kInt8);
    return *this;
}

Params& Params::add(std::optional<std::int64_t> value)
{
    if (!value) {
        push({}, true, kInt8);
        return *this;
    }
    return add(*value);
}

Params& Params::text(std::string_view value)
{
    push(std::string(value), false, kText);
    return *this;
}

Params& Params::bytes(std::string_view value)
{
    push(std::string(value), false, kBytea);
    return *this;
}

Params& Params::null()
{
    push({}, true, kBytea);
    return *this;
}

// The pointers are rebuilt on each call because adding a parameter can reallocate values_ and move
// the strings. They hold only until the Params next changes. An empty string still yields a
// non-null pointer, which keeps it distinct from NULL.
const char* const* Params::values() const
{
    pointers_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i)
        pointers_.push_back(isNull_[i] ? nullptr : values_[i].data());
    return pointers_.data();
}

Result::Result(pg_result* result)
    : result_(result)
{
}

Result::~Result()
{
    PQclear(result_);
}

Result::Result(Result&& other) noexcept
    : result_(other.result_)
{
    // Without this, both destructors would clear the same result; PQclear ignores null.
    other.result_ = nullptr;
}

int Result::rows() const
{
    return PQntuples(result_);
}

bool Result::isNull(int row, int column) const
{
    return PQgetisnull(result_, row, column) != 0;
}

// Works for any width up to 8 bytes. An int2 of -2 arrives as FF FE, accumulates to 0xFFFE, and
// the sign step sets the upper 48 bits. Eight bytes skip that step, as a shift by 64 is undefined.
// A NULL has length 0 and reads as 0, so ask isNull() where the difference matters.
std::int64_t Result::integer(int row, int column) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column));
    const int length = PQgetlength(result_, row, column);
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | bytes[i];
    // Sign-extend an int2 or int4.
    if (length > 0 && length < 8 && (bytes[0] & 0x80) != 0)
        value |= ~std::uint64_t{0} << (8 * length);
    return static_cast<std::int64_t>(value);
}

// The view points into the result's memory and dies with it. The length comes from libpq, so zero
// bytes inside a bytea survive.
std::string_view Result::bytes(int row, int column) const
{
    return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

Connection::Connection(const std::string& uri, std::string name)
    : name_(std::move(name))
{
    connection_ = PQconnectdb(uri.c_str());
    if (PQstatus(connection_) != CONNECTION_OK) {
        // The destructor does not run for a constructor that throws.
        const std::string reason = OneLine(PQerrorMessage(connection_));
        // The reason was copied first because libpq's message belongs to the connection freed
        // here.
        PQfinish(connection_);
        connection_ = nullptr;
        fail(reason);
    }
    // Notices (such as "relation already exists, skipping") are not the user's business.
    PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr);
}

Connection::~Connection()
{
    PQfinish(connection_);
}

Result Connection::execute(std::string_view sql, const Params& params)
{
    // A string_view need not end in a zero byte, which libpq expects.
    const std::string text(sql);
    Result result(PQexecParams(connection_, text.c_str(), params.size(), params.types(), params.values(), params.lengths(),
        params.formats(), kBinary));
    check(result.get(), PGRES_COMMAND_OK);
    return result;
}

void Connection::executeScript(std::string_view sql)
{
    const std::string text(sql);
    const Result result(PQexec(connection_, text.c_str()));
    check(result.get(), PGRES_COMMAND_OK);
}

void Connection::copy(std::string_view sql, std::string_view rows)
{
    const std::string text(sql);
    {
        const Result start(PQexec(connection_, text.c_str()));
        check(start.get(), PGRES_COPY_IN);
    }
    if (PQputCopyData(connection_, rows.data(), static_cast<int>(rows.size())) != 1
        || PQputCopyEnd(connection_, nullptr) != 1) {
        fail(OneLine(PQerrorMessage(connection_)));
    }
    const Result end(PQgetResult(connection_));
    // Every result of the COPY is read, so that the connection is ready for the next statement.
    while (pg_result* more = PQgetResult(connection_))
        PQclear(more);
    // Checked only after the remaining results are drained, so a failed COPY throws with the
    // connection already usable again.
    check(end.get(), PGRES_COMMAND_OK);
}

void Connection::check(const pg_result* result, int expected)
{
    const ExecStatusType status = PQresultStatus(result);
    if (result && (status == expected || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)) {
        lastState_.clear();
        return;
    }
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // Set before fail() throws, so a caller that catches the error can read it.
    lastState_ = state ? state : "";
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    fail(OneLine(message && message[0] ? message : PQerrorMessage(connection_)));
}

void Connection::fail(const std::string& reason)
{
    throw ArchiveError("archive '" + name_ + "': " + reason);
}

} // namespace orvex::archive::postgres
