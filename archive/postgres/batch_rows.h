#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::archive::postgres {

// Rows for COPY … FROM STDIN (FORMAT binary): each value as the server keeps it, so that the server
// neither parses numbers nor decodes hex. A value's type must be its column's: integer() for
// BIGINT, smallint() for SMALLINT, bytes() for BYTEA, text() for TEXT (UTF-8).
class CopyRows
{
public:
    CopyRows();

    CopyRows& integer(std::optional<std::int64_t> value);
    CopyRows& smallint(std::int16_t value);
    CopyRows& bytes(std::string_view value);
    CopyRows& text(std::string_view value);
    CopyRows& null();
    void endRow();

    // The header, the rows so far and the trailer.
    const std::string& data() const { return data_; }
    std::size_t rows() const { return rows_; }
    void clear();

private:
    void startField(std::int32_t length);

    std::string data_;
    std::size_t rows_ = 0;
    std::size_t rowStart_ = 0;
    std::int16_t fields_ = -1; // -1 outside a row
};

} // namespace orvex::archive::postgres
