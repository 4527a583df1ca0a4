#pragma once

#include "archive/archive.h" // ArchiveError

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace orvex::archive::sqlite {

// One prepared statement of a Connection, reset after every use.
class Statement
{
public:
    Statement(sqlite3* db, std::string_view sql, const std::string& name);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1. Views are copied by SQLite only when the statement runs,
    // so they must live until then.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::optional<std::int64_t> value);
    Statement& bindText(int index, std::string_view text);
    Statement& bindBlob(int index, std::string_view bytes);
    Statement& bindNull(int index);

    // Steps once: true when a row is there to read.
    bool step();
    // Runs to the end and resets; returns the rows changed.
    int run();
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string_view text(int column) const;
    std::string_view blob(int column) const;

private:
    [[noreturn]] void fail(int code) const;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    const std::string& name_;
};

// SQLite answered "database is locked" without waiting for the busy timeout (it does so where
// waiting could deadlock two connections); the caller may try again.
class BusyError : public ArchiveError
{
public:
    using ArchiveError::ArchiveError;
};

// How a Connection opens its file.
enum class OpenAs {
    Create, // for reading and writing, made when it is not there
    Existing, // for reading and writing
    ReadOnly, // for reading; SQLite reads the log of a writer through its shared-memory file
    // For reading a file that no one writes meanwhile, without a log or a shared-memory file: what
    // lets a user read an archive whose folder it cannot write, where SQLite could make neither.
    Immutable,
};

// An open SQLite file. Errors throw ArchiveError: "archive 'PATH': <SQLite's reason>".
class Connection
{
public:
    Connection(const std::string& path, OpenAs how);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    const std::string& name() const { return name_; }

    void execute(std::string_view sql);
    // Whether the file was opened for reading only.
    bool readOnly() const;
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* db_ = nullptr;
    std::string name_;
};

// The statement in cached, prepared on db from sql when cached holds none yet.
Statement& PreparedOnce(Connection& db, std::unique_ptr<Statement>& cached, std::string_view sql);

// Runs a write transaction (BEGIN IMMEDIATE: the write lock is taken at once, waiting for other
// writers up to the busy timeout); rolls it back unless committed.
class WriteTransaction
{
public:
    explicit WriteTransaction(Connection& connection);
    ~WriteTransaction();
    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

} // namespace orvex::archive::sqlite
