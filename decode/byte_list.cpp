#include "decode/byte_list.h"

namespace orvex {

std::string_view ByteList::operator[](std::size_t i) const
{
    if (i >= ends_.size())
        return {};
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
}

void ByteList::push_back(std::string_view bytes)
{
    dropPending();
    bytes_.append(bytes);
    ends_.push_back(bytes_.size());
}

void ByteList::clear()
{
    bytes_.clear();
    ends_.clear();
}

void ByteList::reserve(std::size_t entries, std::size_t bytes)
{
    ends_.reserve(entries);
    bytes_.reserve(bytes);
}

std::string_view ByteList::pending() const
{
    const std::size_t begin = ends_.empty() ? 0 : ends_.back();
    return std::string_view(bytes_).substr(begin);
}

} // namespace orvex
