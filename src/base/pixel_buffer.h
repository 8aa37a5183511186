#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "base/bytes.h"

namespace pw {

// Big pixel buffers (decoded animations, whole picture files) are written once by the loader, so
// filling them with zeros first only costs time: 61 MB of 4 KiB first-touch faults plus a memset
// took longer than the decoding itself. Blocks of 2 MiB or more come straight from mmap (fresh
// anonymous pages are zero), 2 MiB-aligned and advised for transparent huge pages where the kernel
// offers them; smaller ones come from calloc. Both are zero already, so value-initialisation
// (construct(p) with no argument) writes nothing: PixelBytes(n) and a first resize(n) give n zeros
// for free.
//
// The rule that follows: memory reused within capacity is NOT zero. After a shrink (resize or
// clear), growing again with resize(n) or assign(n) leaves the old bytes there; write
// resize(n, 0) / assign(n, 0) wherever zeros are needed then, or take a fresh PixelBytes(n).
void* AllocatePixelMemory(std::size_t bytes);          // zeroed; throws std::bad_alloc
void FreePixelMemory(void* p, std::size_t bytes) noexcept;
constexpr std::size_t kPixelMapThreshold = std::size_t{2} << 20;

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocatePixelMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }

    // The memory is zero already: value-initialisation leaves it alone.
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }

    friend bool operator==(const PixelAllocator&, const PixelAllocator&) noexcept { return true; }
};

using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

// Content comparisons with plain Bytes.
bool operator==(const PixelBytes& a, const Bytes& b) noexcept;
inline bool operator==(const Bytes& a, const PixelBytes& b) noexcept { return b == a; }
inline Bytes ToBytes(const PixelBytes& p) { return Bytes(p.begin(), p.end()); }
inline PixelBytes ToPixelBytes(const Bytes& b) { return PixelBytes(b.begin(), b.end()); }

}  // namespace pw
