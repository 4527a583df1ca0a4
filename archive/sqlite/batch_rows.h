#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::archive::sqlite {

class Connection;

// Rows that the program holds in memory, read by SQL as a table: what lets one statement insert
// or update a whole batch, instead of one statement per row. Values are appended row by row, each
// row with every column in order. Texts and blobs are views: what they point at must stay until
// the statements that read the rows have run.
class BatchRows
{
public:
    explicit BatchRows(std::size_t columns);

    BatchRows& integer(std::int64_t value);
    BatchRows& integer(std::optional<std::int64_t> value);
    BatchRows& text(std::string_view value);
    BatchRows& blob(std::string_view value);
    BatchRows& null();
    void clear() { cells_.clear(); }

    std::size_t columns() const { return columns_; }
    std::size_t rows() const { return cells_.size() / columns_; }

    enum class Type : std::uint8_t { Null, Integer, Text, Blob };
    struct Cell
    {
        Type type = Type::Null;
        std::int64_t integer = 0;
        std::string_view bytes;
    };
    const Cell& at(std::size_t row, std::size_t column) const { return cells_[row * columns_ + column]; }

private:
    std::size_t columns_;
    std::vector<Cell> cells_;
};

// Makes rows readable on the connection as the table `name` with the given columns ("id, key,
// bytes"): an eponymous virtual table, read only, in the order the rows were added. rows must
// outlive the connection.
void RegisterBatchTable(Connection& db, const std::string& name, const std::string& columns, const BatchRows& rows);

} // namespace orvex::archive::sqlite
