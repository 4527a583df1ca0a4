#include "archive/postgres/batch_rows.h"

#include <climits>
#include <type_traits>

namespace orvex::archive::postgres {

namespace {

// The binary format's signature, its flags and the length of its header extension (none).
constexpr std::string_view kHeader("PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19);
// A row of -1 fields ends the data.
constexpr std::string_view kTrailer("\377\377", 2);

template <typename Integer> void AppendBigEndian(std::string& out, Integer value)
{
    const auto bits = static_cast<std::make_unsigned_t<Integer>>(value);
    for (int shift = static_cast<int>(sizeof(Integer) - 1) * CHAR_BIT; shift >= 0; shift -= CHAR_BIT)
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

} // namespace

BatchRows::BatchRows()
{
    clear();
}

BatchRows& BatchRows::integer(std::optional<std::int64_t> value)
{
    if (!value)
        return null();
    startField(8);
    AppendBigEndian(data_, *value);
    return *this;
}

BatchRows& BatchRows::smallint(std::int16_t value)
{
    startField(2);
    AppendBigEndian(data_, value);
    return *this;
}

BatchRows& BatchRows::text(std::string_view value)
{
    return bytes(value);
}

BatchRows& BatchRows::bytes(std::string_view value)
{
    startField(static_cast<std::int32_t>(value.size()));
    data_.append(value);
    return *this;
}

BatchRows& BatchRows::null()
{
    startField(-1);
    return *this;
}

void BatchRows::endRow()
{
    std::string count;
    AppendBigEndian(count, fields_);
    data_.replace(rowStart_, 2, count);
    data_.append(kTrailer);
    fields_ = -1;
    ++rows_;
}

void BatchRows::clear()
{
    data_.assign(kHeader);
    data_.append(kTrailer);
    rows_ = 0;
    fields_ = -1;
}

void BatchRows::startField(std::int32_t length)
{
    if (fields_ < 0) {
        // The trailer moves behind the row; the row's count of fields is written at its end.
        data_.resize(data_.size() - kTrailer.size());
        rowStart_ = data_.size();
        data_.append(2, '\0');
        fields_ = 0;
    }
    ++fields_;
    AppendBigEndian(data_, length);
}

} // namespace orvex::archive::postgres
