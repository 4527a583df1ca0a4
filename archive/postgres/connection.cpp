/*
 * Talks to a PostgreSQL server through libpq's non-blocking calls, so that waiting for the socket
 * happens in one poll loop which a deadline or an interrupt can end. Params gathers binary values
 * and Result owns what comes back; execute, executeScript and copy send a command, results()
 * flushes it and reads the answers, and check() turns a failed one into an ArchiveError. fail()
 * leaves an established connection open, while close() ends it for good and keeps the message that
 * later calls throw again. One command's results must be read to the end before the next is sent.
 */
#include "archive/postgres/connection.h"

#include "archive/archive.h"
#include "archive/archive_uri.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <libpq-fe.h>
#include <poll.h>

namespace orvex::archive::postgres {

namespace {

// libpq's format code for binary, used for the parameters and for the result of execute;
// Result::integer relies on it, as digits in text would be read as raw bytes.
constexpr int kBinary = 1;
using Clock = std::chrono::steady_clock;

// Network order, as int8 travels in binary: 258 gives six zero bytes, then 01 02. The unsigned
// copy keeps the shifts free of the sign, so -1 gives eight FF bytes.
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
    // A message "a\n\tb\n" comes out as "a b": the trailing break goes first, so that it does not
    // become a space at the end. A null message gives an empty text.
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    std::string line;
    for (const char c : text) {
        if (c == '\t')
            continue;
        line.push_back(c == '\n' ? ' ' : c);
    }
    return line;
}

std::string SilenceText(const std::string& server, std::chrono::milliseconds timeout)
{
    return "the server " + server + " did not answer within " + SecondsText(timeout);
}

std::string InterruptedText(const std::string& server)
{
    return "stopped while waiting for the server " + server;
}

} // namespace

// The types' object ids, as the server's catalogue numbers them.
constexpr unsigned int kInt8 = 20;
constexpr unsigned int kBytea = 17;
constexpr unsigned int kText = 25;

// Keeps the five vectors parallel, one entry in each per parameter, in the order of $1, $2 and so
// on. The length is taken before value is moved from.
void Params::push(std::string value, bool isNull, unsigned int type)
{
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
    // A missing number is still declared int8, so the server sees the same parameter type whether
    // or not there is a value.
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

const char* const* Params::values() const
{
    // Built anew on each call, because a later push may reallocate values_ and move the strings.
    // The pointers therefore hold until the next push or values(). A null pointer is what makes a
    // parameter NULL; an empty string has a non-null one and stays an empty value.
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
    // Leaves the other object empty, so that the result is freed once; PQclear does nothing for
    // null.
    other.result_ = nullptr;
}

Result& Result::operator=(Result&& other) noexcept
{
    if (this != &other) {
        PQclear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}

int Result::rows() const
{
    return PQntuples(result_);
}

bool Result::isNull(int row, int column) const
{
    return PQgetisnull(result_, row, column) != 0;
}

std::int64_t Result::integer(int row, int column) const
{
    // Takes the length from the column, so one method serves the three widths. An int2 of -2
    // arrives as FF FE: the loop gives 0xFFFE, and the sign extension sets the 48 bits above it.
    // Eight bytes need no extension, and a shift by 64 would be undefined. A NULL has length 0 and
    // reads as 0, so callers who must tell them apart ask isNull first.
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

std::string_view Result::bytes(int row, int column) const
{
    // The view points into libpq's memory and is valid only as long as this Result holds it.
    return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

Connection::Connection(const std::string& uri, std::string name, std::shared_ptr<ArchiveInterrupt> interrupt)
    : name_(std::move(name))
    , passwords_(PasswordsIn(uri))
    , interrupt_(std::move(interrupt))
    , answerTimeout_(AnswerTimeout())
{
    // Comes after the members are set, since a failure in here needs name_ and passwords_ for its
    // message.
    connect(ConnectParametersOf(uri, name_, passwords_));
}

Connection::~Connection()
{
    PQfinish(connection_);
}

void Connection::connect(const ConnectParameters& parameters)
{
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (std::size_t i = 0; i < parameters.keywords.size(); ++i) {
        keywords.push_back(parameters.keywords[i].c_str());
        values.push_back(parameters.values[i].c_str());
    }
    // libpq finds the end of both arrays by a null entry. The strings themselves stay in
    // parameters, which outlives the call.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // Connected step by step, so that the wait is the archive's own: libpq's connect_timeout
    // is the default's, and an interrupt ends it.
    connection_ = PQconnectStartParams(keywords.data(), values.data(), 0);
    if (!connection_)
        fail("out of memory");
    const auto deadline
        = parameters.connectTimeout ? std::optional(Clock::now() + *parameters.connectTimeout) : std::nullopt;
    // libpq asks that the first wait be for writing, as if PQconnectPoll had just returned this
    // state.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (PQstatus(connection_) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        // What is left shrinks with each round, so a server that answers in small steps cannot
        // stretch the connect timeout. Without a deadline it stays empty, and wait() has no limit.
        Timeout left;
        if (deadline)
            left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
        // The silence counts from the start of connecting.
        const Woken woken = wait(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, left);
        if (woken == Woken::Silent)
            close(SilenceText(ServerOf(connection_), *parameters.connectTimeout));
        if (woken == Woken::Interrupted)
            close(InterruptedText(ServerOf(connection_)));
        state = PQconnectPoll(connection_);
    }
    if (PQstatus(connection_) != CONNECTION_OK) {
        // The destructor does not run for a constructor that throws.
        const std::string reason = OneLine(PQerrorMessage(connection_));
        PQfinish(connection_);
        connection_ = nullptr;
        fail(reason);
    }
    // Statements are sent and waited for without blocking, so that every wait is one of await's.
    PQsetnonblocking(connection_, 1);
    // Notices (such as "relation already exists, skipping") are not the user's business.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
}

Connection::Woken Connection::wait(short events, Timeout timeout)
{
    const auto deadline = timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
    for (;;) {
        // poll skips a negative descriptor, so without an interrupt only the socket is watched.
        // The socket is asked for on each call because libpq may change it while connecting.
        pollfd ready[2] = {{PQsocket(connection_), events, 0}, {interrupt_ ? interrupt_->descriptor() : -1, POLLIN, 0}};
        int wait = -1;
        if (deadline) {
            // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning at 0. A deadline
            // already past gives 0, still one look at the socket; a negative number would make
            // poll wait forever.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            wait = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        const int found = ::poll(ready, 2, wait);
        // A signal is no answer: the loop polls again with the time left to the same deadline.
        if (found < 0 && errno == EINTR)
            continue;
        // Looked at before the socket, so an interrupt wins when both are ready.
        if (ready[1].revents != 0)
            return Woken::Interrupted;
        if (found != 0)
            return Woken::Ready; // or an error, which libpq reports next
        // poll may return before the deadline when the wait was cut to INT_MAX; then the loop goes
        // on.
        if (deadline && Clock::now() >= *deadline)
            return Woken::Silent;
    }
}

void Connection::await(short events)
{
    // The answer timeout starts afresh with each call, so it limits one stretch of silence, not
    // the whole run of a statement whose data keeps coming.
    const Woken woken = wait(events, answerTimeout_);
    if (woken == Woken::Silent)
        close(SilenceText(ServerOf(connection_), *answerTimeout_));
    if (woken == Woken::Interrupted)
        close(InterruptedText(ServerOf(connection_)));
}

void Connection::requireOpen()
{
    if (!connection_)
        throw ArchiveError(closed_);
}

void Connection::flush()
{
    // PQflush gives 0 when all is sent, 1 when some is left and -1 on failure.
    for (;;) {
        const int left = PQflush(connection_);
        if (left == 0)
            return;
        if (left < 0)
            fail(OneLine(PQerrorMessage(connection_)));
        // The server may have to be read from before it reads more.
        await(POLLIN | POLLOUT);
        if (PQconsumeInput(connection_) == 0)
            fail(OneLine(PQerrorMessage(connection_)));
    }
}

Result Connection::results()
{
    flush();
    Result kept(nullptr);
    for (;;) {
        // PQgetResult would block while libpq still lacks a whole result, outside the reach of
        // timeout and interrupt; so input is consumed until it is no longer busy.
        while (PQisBusy(connection_)) {
            await(POLLIN);
            if (PQconsumeInput(connection_) == 0)
                fail(OneLine(PQerrorMessage(connection_)));
        }
        pg_result* next = PQgetResult(connection_);
        if (!next)
            return kept;
        const ExecStatusType status = PQresultStatus(next);
        // The first failure is the one to report; after it the server runs nothing more.
        if (kept.get() && PQresultStatus(kept.get()) == PGRES_FATAL_ERROR)
            PQclear(next);
        else
            kept = Result(next);
        // While a COPY is open, PQgetResult would return this same status again and again; the
        // null that ends the loop comes only after the COPY ends.
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT)
            return kept;
    }
}

Result Connection::execute(std::string_view sql, const Params& params)
{
    requireOpen();
    // libpq needs a terminated string, which a string_view does not promise.
    const std::string text(sql);
    if (PQsendQueryParams(connection_, text.c_str(), params.size(), params.types(), params.values(), params.lengths(),
            params.formats(), kBinary)
        == 0) {
        fail(OneLine(PQerrorMessage(connection_)));
    }
    Result result = results();
    check(result.get(), PGRES_COMMAND_OK);
    return result;
}

void Connection::send(std::string_view sql)
{
    requireOpen();
    const std::string text(sql);
    if (PQsendQuery(connection_, text.c_str()) == 0)
        fail(OneLine(PQerrorMessage(connection_)));
}

void Connection::executeScript(std::string_view sql)
{
    // The simple query protocol used by send() allows several statements in one text, which the
    // parameter form in execute() does not.
    send(sql);
    const Result result = results();
    check(result.get(), PGRES_COMMAND_OK);
}

void Connection::copy(std::string_view sql, std::string_view rows)
{
    send(sql);
    {
        // The server must have agreed to take rows before any are sent; a refusal, such as an
        // unknown table, is thrown here with its SQLSTATE.
        const Result start = results();
        check(start.get(), PGRES_COPY_IN);
    }
    int sent = 0;
    // 0 means that libpq could not queue the data without blocking, so the same call is repeated
    // once the socket is writable; 1 is success and -1 failure. The end is sent only after the
    // rows went in, and its null argument marks the COPY as complete, not aborted.
    while ((sent = PQputCopyData(connection_, rows.data(), static_cast<int>(rows.size()))) == 0)
        await(POLLOUT);
    while (sent == 1 && (sent = PQputCopyEnd(connection_, nullptr)) == 0)
        await(POLLOUT);
    if (sent != 1)
        fail(OneLine(PQerrorMessage(connection_)));
    // Every result of the COPY is read, so that the connection is ready for the next statement.
    const Result end = results();
    check(end.get(), PGRES_COMMAND_OK);
}

void Connection::check(const pg_result* result, int expected)
{
    const ExecStatusType status = PQresultStatus(result);
    // Plain successes pass whatever was expected, so execute() serves a SELECT (PGRES_TUPLES_OK)
    // as well as an UPDATE. A null result counts as a failure, and its reason is then taken from
    // the connection.
    if (result && (status == expected || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)) {
        lastState_.clear();
        return;
    }
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    lastState_ = state ? state : "";
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    fail(OneLine(message && message[0] ? message : PQerrorMessage(connection_)));
}

void Connection::fail(const std::string& reason)
{
    throw ArchiveError("archive '" + name_ + "': " + HidePasswords(reason, passwords_));
}

void Connection::close(const std::string& reason)
{
    // Callers build reason, server name included, before this frees the connection. The null
    // pointer is what requireOpen() tests, and it makes the destructor's PQfinish harmless. The
    // cleared state keeps an earlier SQLSTATE from being taken for this failure's.
    PQfinish(connection_);
    connection_ = nullptr;
    lastState_.clear();
    closed_ = "archive '" + name_ + "': " + HidePasswords(reason, passwords_);
    throw ArchiveError(closed_);
}

} // namespace orvex::archive::postgres
