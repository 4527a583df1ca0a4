#include "archive/sqlite/batch_rows.h"

#include "archive/sqlite/connection.h"

#include <sqlite3.h>

namespace orvex::archive::sqlite {

BatchRows::BatchRows(std::size_t columns)
    : columns_(columns)
{
}

BatchRows& BatchRows::integer(std::int64_t value)
{
    cells_.push_back(Cell{Type::Integer, value, {}});
    return *this;
}

BatchRows& BatchRows::integer(std::optional<std::int64_t> value)
{
    return value ? integer(*value) : null();
}

BatchRows& BatchRows::text(std::string_view value)
{
    cells_.push_back(Cell{Type::Text, 0, value});
    return *this;
}

BatchRows& BatchRows::blob(std::string_view value)
{
    cells_.push_back(Cell{Type::Blob, 0, value});
    return *this;
}

BatchRows& BatchRows::null()
{
    cells_.push_back(Cell{});
    return *this;
}

namespace {

// What a registered table is: its columns and the rows it shows. Owned by SQLite's module.
struct Definition
{
    std::string schema; // CREATE TABLE x(...)
    const BatchRows* rows;
};

struct Table : sqlite3_vtab
{
    const BatchRows* rows = nullptr;
};

struct Cursor : sqlite3_vtab_cursor
{
    std::size_t row = 0;
};

const BatchRows& RowsOf(sqlite3_vtab_cursor* cursor)
{
    return *static_cast<Table*>(cursor->pVtab)->rows;
}

int Connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    const auto* definition = static_cast<const Definition*>(aux);
    if (const int code = sqlite3_declare_vtab(db, definition->schema.c_str()); code != SQLITE_OK)
        return code;
    auto* table = new Table{};
    table->rows = definition->rows;
    *out = table;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table)
{
    delete static_cast<Table*>(table);
    return SQLITE_OK;
}

// A full scan is the only way to read the rows. A small cost makes them the outer loop of a
// join, so that a stored table is looked up by its key for each row, never scanned.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    info->estimatedCost = 1000;
    info->estimatedRows = 1000;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = new Cursor{};
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    static_cast<Cursor*>(cursor)->row = 0;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cursor)
{
    ++static_cast<Cursor*>(cursor)->row;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cursor)
{
    return static_cast<Cursor*>(cursor)->row >= RowsOf(cursor).rows() ? 1 : 0;
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    const BatchRows::Cell& cell
        = RowsOf(cursor).at(static_cast<Cursor*>(cursor)->row, static_cast<std::size_t>(column));
    switch (cell.type) {
    case BatchRows::Type::Null:
        sqlite3_result_null(context);
        break;
    case BatchRows::Type::Integer:
        sqlite3_result_int64(context, cell.integer);
        break;
    case BatchRows::Type::Text:
        sqlite3_result_text64(context, cell.bytes.data(), cell.bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
    case BatchRows::Type::Blob:
        // A zero-length blob, not NULL, for empty bytes.
        sqlite3_result_blob64(context, cell.bytes.empty() ? "" : cell.bytes.data(), cell.bytes.size(), SQLITE_STATIC);
        break;
    }
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(static_cast<Cursor*>(cursor)->row);
    return SQLITE_OK;
}

sqlite3_module MakeModule()
{
    sqlite3_module module{};
    // No xCreate: the table exists under its module's name alone (eponymous), read only.
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = Rowid;
    return module;
}

const sqlite3_module kModule = MakeModule();

} // namespace

void RegisterBatchTable(Connection& db, const std::string& name, const std::string& columns, const BatchRows& rows)
{
    auto* definition = new Definition{"CREATE TABLE x(" + columns + ")", &rows};
    const int code = sqlite3_create_module_v2(
        db.get(), name.c_str(), &kModule, definition, [](void* aux) { delete static_cast<Definition*>(aux); });
    if (code != SQLITE_OK)
        db.fail(code);
}

} // namespace orvex::archive::sqlite
