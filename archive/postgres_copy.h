#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::archive::postgres {

// Rows for COPY … FROM STDIN in its text format: fields by tabs, rows by line breaks, NULL as \N.
// Every value is escaped, so that no byte of it can end a field or a row.
class CopyRows
{
public:
    CopyRows& integer(std::optional<std::int64_t> value);
    CopyRows& bytes(std::string_view value); // bytea, as \x and hex digits
    CopyRows& text(std::string_view value);
    CopyRows& null();
    void endRow();

    const std::string& data() const { return data_; }
    std::size_t rows() const { return rows_; }
    void clear();

private:
    void startField();

    std::string data_;
    std::size_t rows_ = 0;
    bool inRow_ = false;
};

} // namespace orvex::archive::postgres
