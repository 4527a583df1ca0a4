#include "decode/huge_page_allocator.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>

namespace orvex {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the heap serves: a mapping of its own would cost a system call and a fault of its own.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

std::atomic<std::size_t> mappedBytes{0};

std::size_t MappedSize(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateLarge(std::size_t bytes)
{
    if (bytes < kMappedFrom)
        return ::operator new(bytes);
    const std::size_t size = MappedSize(bytes);
    if (size < bytes || size + kHugePage < size)
        throw std::bad_alloc();
    // One huge page more than needed, so that the room can start on a huge page boundary; the
    // kernel only backs whole aligned huge pages with huge pages. Not counted against the
    // system's commit limit: an index is reserved for the most frames a file could hold.
    void* mapped
        = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::size_t after = kHugePage - (aligned - start); after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), after);
    // Only a hint: without transparent huge pages the room is backed page by page as usual.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    mappedBytes += size;
    return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* room, std::size_t bytes) noexcept
{
    if (room == nullptr)
        return;
    if (bytes < kMappedFrom) {
        ::operator delete(room);
        return;
    }
    ::munmap(room, MappedSize(bytes));
    mappedBytes -= MappedSize(bytes);
}

std::size_t LargeBytesMapped()
{
    return mappedBytes;
}

} // namespace orvex
