/*
 * Builds COPY text rows in one string: each value method has startField write the separator,
 * appends its value escaped, and returns the object so that calls chain until endRow.
 */
#include "archive/postgres_copy.h"

namespace orvex::archive::postgres {

void CopyRows::startField()
{
    // The flag, not the buffer, tells whether a field came before, so an empty text as first field
    // still gets its tab after it.
    if (inRow_)
        data_.push_back('\t');
    inRow_ = true;
}

CopyRows& CopyRows::integer(std::optional<std::int64_t> value)
{
    if (!value)
        return null();
    startField();
    data_.append(std::to_string(*value));
    return *this;
}

CopyRows& CopyRows::bytes(std::string_view value)
{
    constexpr char kDigits[] = "0123456789abcdef";
    startField();
    // COPY reads "\\x" as the two characters \x that start bytea's hex form.
    data_.append("\\\\x");
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // High half first: byte 0x4F becomes 4f.
        data_.push_back(kDigits[byte >> 4]);
        data_.push_back(kDigits[byte & 0x0F]);
    }
    return *this;
}

CopyRows& CopyRows::text(std::string_view value)
{
    startField();
    for (const char c : value) {
        switch (c) {
        // Doubling the backslash keeps a text of \N apart from the NULL that null() writes.
        case '\\':
            data_.append("\\\\");
            break;
        case '\t':
            data_.append("\\t");
            break;
        case '\n':
            data_.append("\\n");
            break;
        case '\r':
            data_.append("\\r");
            break;
        default:
            data_.push_back(c);
        }
    }
    return *this;
}

CopyRows& CopyRows::null()
{
    startField();
    data_.append("\\N");
    return *this;
}

void CopyRows::endRow()
{
    data_.push_back('\n');
    inRow_ = false;
    ++rows_;
}

void CopyRows::clear()
{
    data_.clear();
    rows_ = 0;
    inRow_ = false;
}

} // namespace orvex::archive::postgres
