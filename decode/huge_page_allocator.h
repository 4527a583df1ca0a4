#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvex {

// Returns room for bytes, from the ordinary heap when small. Room of a megabyte or more is mapped
// on its own in 2 MiB steps that the kernel may back with huge pages: one page fault for each
// 2 MiB instead of one for each fresh 4 KiB page, so that an index or a table of tens of megabytes
// costs less in faults than in filling it (bench/README.md, "Telemetry table and exports"). Room
// that is reserved and not written takes no memory. Throws std::bad_alloc when there is none.
void* AllocateLarge(std::size_t bytes);
// Gives back room from AllocateLarge, with the same size.
void FreeLarge(void* room, std::size_t bytes) noexcept;

// Returns the bytes AllocateLarge holds mapped of its own, besides the heap: what a measure of the
// heap alone leaves out.
std::size_t LargeBytesMapped();

// An allocator for the big arrays of a capture, through AllocateLarge.
template <class T> struct HugePageAllocator
{
    using value_type = T;

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* room, std::size_t n) noexcept { FreeLarge(room, n * sizeof(T)); }

    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

// A vector for arrays that grow with the capture: one entry per frame or per row.
template <class T> using LargeVector = std::vector<T, HugePageAllocator<T>>;

// The same room, with resize() leaving new elements of a plain type unwritten: for arrays whose
// every new element is written right after they are sized, by several threads, so that no one
// thread first fills them with zeros, taking every fresh page's fault alone.
template <class T> struct UnfilledAllocator : HugePageAllocator<T>
{
    using value_type = T;

    UnfilledAllocator() = default;
    template <class U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept { }

    template <class U> void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const UnfilledAllocator&, const UnfilledAllocator&) { return true; }
};

template <class T> using UnfilledVector = std::vector<T, UnfilledAllocator<T>>;

// Compares a LargeVector or an UnfilledVector with an ordinary vector of the same elements.
template <class T, template <class> class Allocator>
requires std::is_base_of_v<HugePageAllocator<T>, Allocator<T>>
bool operator==(const std::vector<T, Allocator<T>>& large, const std::vector<T>& ordinary)
{
    return std::equal(large.begin(), large.end(), ordinary.begin(), ordinary.end());
}

} // namespace orvex
