/*
 * Wraps SQLite's C interface: opens a file, prepares and runs statements on it, and holds write
 * transactions, with failing result codes turned into exceptions through one function. A statement
 * is bound, stepped while it gives rows, read between steps, then reset for its next use.
 * Statements and transactions borrow the connection's handle or the connection itself, so they
 * must be gone before it is destroyed.
 */
#include "archive/sqlite/connection.h"

#include "archive/archive.h"
#include "decode/capture_data.h"

#include <array>
#include <sqlite3.h>

namespace orvex::archive::sqlite {

namespace {

// The reason is the handle's latest error, so call this before another call on the same handle
// replaces it.
[[noreturn]] void Fail(sqlite3* db, int code, const std::string& name)
{
    const char* reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517
    // (0x205), and 0x205 & 0xFF is 5, SQLITE_BUSY.
    if ((code & 0xFF) == SQLITE_BUSY)
        throw BusyError("archive '" + name + "': " + reason);
    throw ArchiveError("archive '" + name + "': " + reason);
}

// The path as a file: URI takes it: every byte but letters, digits, '/' and "-._~" written as %XX,
// so that none is read as the URI's own.
std::string UriPath(const std::string& path)
{
    std::string uri;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '/'
            || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(c);
        } else {
            const std::array<char, 2> hex = ByteToHex(byte);
            uri.push_back('%');
            uri.append(hex.data(), hex.size());
        }
    }
    return uri;
}

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql, const std::string& name)
    : db_(db)
    , name_(name)
{
    // The length is passed because a view need not end in a zero byte. On an error SQLite leaves
    // statement_ null, so throwing from this constructor, which skips the destructor, leaks
    // nothing.
    const int code = sqlite3_prepare_v3(
        db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (const int code = sqlite3_bind_int64(statement_, index, value); code != SQLITE_OK)
        fail(code);
    return *this;
}

Statement& Statement::bind(int index, std::optional<std::int64_t> value)
{
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindText(int index, std::string_view text)
{
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text.
    const int code
        = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (code != SQLITE_OK)
        fail(code);
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes)
{
    // A zero-length blob, not NULL, for an empty frame.
    const int code = sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
    if (code != SQLITE_OK)
        fail(code);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    if (const int code = sqlite3_bind_null(statement_, index); code != SQLITE_OK)
        fail(code);
    return *this;
}

// At the end the statement is not yet reset; that is left to the caller. On an error it is reset
// here first, which keeps the error message for fail.
bool Statement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    sqlite3_reset(statement_);
    fail(code);
}

int Statement::run()
{
    while (step()) {
    }
    reset();
    // Counts the latest INSERT, UPDATE or DELETE on the connection, so after a statement of
    // another kind the number is an older one.
    return sqlite3_changes(db_);
}

// Clearing makes every parameter NULL, so each use must bind all its values again.
void Statement::reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::string_view Statement::text(int column) const
{
    // The text is asked for before its length, since asking may convert the value and change its
    // size. The view points into SQLite's memory and ends with the next step or reset.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string_view();
}

// NULL and a zero-length blob both give an empty view; isNull tells them apart.
std::string_view Statement::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string_view();
}

void Statement::fail(int code) const
{
    Fail(db_, code, name_);
}

Connection::Connection(const std::string& path, OpenAs how)
    : name_(path)
{
    // Without SQLite's own mutex, one connection must not be used by two threads at once.
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string file = path;
    switch (how) {
    case OpenAs::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenAs::Existing:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenAs::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case OpenAs::Immutable:
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        // The path is escaped so that only this '?' starts the parameters: "/a b#1" becomes
        // "file:/a%20b%231?immutable=1".
        file = "file:" + UriPath(path) + "?immutable=1";
        break;
    }
    const int code = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still gives a handle, which owns the message: copy it, then close,
        // as the destructor does not run when the constructor throws.
        const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close(db_);
        db_ = nullptr;
        throw ArchiveError("archive '" + path + "': " + reason);
    }
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection()
{
    sqlite3_close(db_);
}

void Connection::execute(std::string_view sql)
{
    // sqlite3_exec needs a terminated string. It runs several statements in turn and stops at the
    // first error.
    const std::string text(sql);
    if (const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr); code != SQLITE_OK)
        fail(code);
}

bool Connection::readOnly() const
{
    return sqlite3_db_readonly(db_, "main") == 1;
}

void Connection::fail(int code) const
{
    Fail(db_, code, name_);
}

Statement& PreparedOnce(Connection& db, std::unique_ptr<Statement>& cached, std::string_view sql)
{
    // Once filled, cached is returned whatever sql says, so each pointer must stay with one text
    // and one connection.
    if (!cached)
        cached = std::make_unique<Statement>(db.get(), sql, db.name());
    return *cached;
}

WriteTransaction::WriteTransaction(Connection& connection)
    : connection_(connection)
{
    connection_.execute("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction()
{
    // A destructor must not throw, so the result is ignored; after some errors SQLite has already
    // rolled back.
    if (open_)
        sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit()
{
    connection_.execute("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    open_ = false;
}

} // namespace orvex::archive::sqlite
