#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// An ordered list of byte strings kept in one contiguous buffer, so that a capture of a
// million records costs two allocations instead of a million. Entries are binary: they may
// hold any byte, zero, CR and LF included, and are never split or merged.
class ByteList
{
public:
    // The most bytes a list holds in all: entry ends are kept as 32-bit offsets, which halves
    // what a list of tiny entries costs.
    static constexpr std::size_t kMaxTotalBytes = UINT32_MAX;

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    // Returns entry i; an index past the end yields the empty string, which callers rely on.
    std::string_view operator[](std::size_t i) const;

    // Appends an entry; throws std::length_error when the list would pass kMaxTotalBytes.
    void push_back(std::string_view bytes);
    void clear();
    // Reserves room for the given number of entries and bytes in all.
    void reserve(std::size_t entries, std::size_t bytes);

    // Appends to a new entry that is still being built: the reader streams a record's bytes
    // straight into the list and then keeps or drops them once the record is complete.
    void appendPending(std::string_view bytes) { bytes_.append(bytes); }
    void appendPending(char byte) { bytes_.push_back(byte); }
    std::string_view pending() const;
    // Throws std::length_error when the list would pass kMaxTotalBytes.
    void commitPending()
    {
        if (bytes_.size() > kMaxTotalBytes)
            refuseTooLong();
        ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }
    void dropPending() { bytes_.resize(pendingStart()); }

    std::size_t totalBytes() const { return bytes_.size(); }

private:
    std::size_t pendingStart() const { return ends_.empty() ? 0 : ends_.back(); }
    // Drops the entry being built and throws std::length_error.
    [[noreturn]] void refuseTooLong();

    std::string bytes_;
    std::vector<std::uint32_t> ends_;
};

} // namespace orvex
