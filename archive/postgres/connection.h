#pragma once

#include "archive/postgres/connect_parameters.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace orvex::archive {
class ArchiveInterrupt;
}

namespace orvex::archive::postgres {

// Parameters of one statement, every one bound in binary: no value ever becomes SQL text.
class Params
{
public:
    Params& add(std::int64_t value);
    Params& add(std::optional<std::int64_t> value);
    Params& text(std::string_view value);
    Params& bytes(std::string_view value);
    Params& null();

    int size() const { return static_cast<int>(values_.size()); }
    const char* const* values() const;
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }
    const unsigned int* types() const { return types_.data(); }

private:
    void push(std::string value, bool isNull, unsigned int type);

    std::vector<std::string> values_;
    std::vector<unsigned int> types_;
    std::vector<bool> isNull_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    mutable std::vector<const char*> pointers_;
};

// A statement's result, in binary: integers are read from network order.
class Result
{
public:
    explicit Result(pg_result* result);
    ~Result();
    Result(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&& other) noexcept;

    int rows() const;
    bool isNull(int row, int column) const;
    std::int64_t integer(int row, int column) const; // int2, int4 or int8
    std::string_view bytes(int row, int column) const; // bytea or text
    const pg_result* get() const { return result_; }

private:
    pg_result* result_;
};

// A connection to the server. Errors throw ArchiveError: "archive '<masked URI>': <libpq's reason>",
// with no password of the URI in it. No wait on the server is unbounded: connecting has the
// connect timeout, each statement the answer timeout (connect_parameters.h), and interrupt stops
// any wait at once. A server that keeps silent past its time, or an interrupt, closes the
// connection: every later call fails with the same message.
class Connection
{
public:
    Connection(const std::string& uri, std::string name, std::shared_ptr<ArchiveInterrupt> interrupt = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& name() const { return name_; }

    Result execute(std::string_view sql, const Params& params = {});
    // Runs several statements with no parameters and no result, such as the schema.
    void executeScript(std::string_view sql);
    // Runs a COPY … FROM STDIN and sends it rows (text format).
    void copy(std::string_view sql, std::string_view rows);
    // The SQLSTATE of the last failure ("40P01" for a deadlock), empty when it had none.
    const std::string& lastState() const { return lastState_; }

private:
    void connect(const ConnectParameters& parameters);
    // Sends statements with no parameters, in text, for results() to read.
    void send(std::string_view sql);
    // Sends what libpq holds, then reads the results of the command sent: the first that failed,
    // else the last (a COPY's start ends the reading).
    Result results();
    void flush();
    enum class Woken {
        Ready,
        Silent, // the timeout passed
        Interrupted,
    };
    // Waits until the socket is ready for events; timeout runs from the call.
    Woken wait(short events, Timeout timeout);
    // Waits for an answer; a silent server or an interrupt closes the connection and throws.
    void await(short events);
    void requireOpen();
    // Throws unless result has the expected status (or is a plain success).
    void check(const pg_result* result, int expected);
    [[noreturn]] void fail(const std::string& reason);
    // Closes the connection for good, then fails with reason.
    [[noreturn]] void close(const std::string& reason);

    pg_conn* connection_ = nullptr;
    std::string name_;
    std::vector<std::string> passwords_;
    std::shared_ptr<ArchiveInterrupt> interrupt_;
    Timeout answerTimeout_;
    std::string closed_; // the message of the failure that closed the connection
    std::string lastState_;
};

} // namespace orvex::archive::postgres
