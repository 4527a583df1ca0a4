#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::archive::postgres {

// Rows for COPY … FROM STDIN (FORMAT binary): each value as the server keeps it, so that the server
// neither parses numbers nor decodes hex. A value's type must be its column's: integer() for
// BIGINT, smallint() for SMALLINT, bytes() for BYTEA, text() for TEXT (UTF-8).
class BatchRows
{
public:
    BatchRows();

    BatchRows& integer(std::optional<std::int64_t> value);
    BatchRows& smallint(std::int16_t value);
    BatchRows& text(std::string_view value);
    BatchRows& bytes(std::string_view value);
    BatchRows& null();
    void endRow();
    void clear();

    std::size_t rows() const { return rows_; }
    // The header, the rows so far and the trailer.
    const std::string& data() const { return data_; }

private:
    void startField(std::int32_t length);

    std::string data_;
    std::size_t rows_ = 0;
    std::size_t rowStart_ = 0;
    std::int16_t fields_ = -1; // -1 outside a row
};

} // namespace orvex::archive::postgres
