/*
 * Stores entries back to back and finds each one by its end offset; bytes past the last end belong
 * to the entry still being built.
 */
#include "decode/byte_list.h"

#include <stdexcept>

namespace orvex {

std::string_view ByteList::operator[](std::size_t i) const
{
    if (i >= ends_.size())
        return {};
    // Entries "ab", "" and "c" have ends 2, 2, 3, so entry 1 runs from 2 to 2 and is empty.
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
}

void ByteList::push_back(std::string_view bytes)
{
    // Uncommitted bytes would otherwise become the front of this entry.
    dropPending();
    bytes_.append(bytes);
    commitPending();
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
    return std::string_view(bytes_).substr(pendingStart());
}

void ByteList::refuseTooLong()
{
    // Dropping first leaves the committed entries intact for whoever catches the exception.
    dropPending();
    throw std::length_error("a byte list holds at most 4 GiB");
}

} // namespace orvex
