#include "base/pixel_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace pw {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

// A mapped block is rounded up to whole 2 MiB pages and starts on one: only then can the kernel
// back it with huge pages. To align it, map one huge page more and unmap the slack either side.
void* AllocatePixelMemory(std::size_t bytes) {
    if (bytes < kPixelMapThreshold) {
        void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    if (bytes > static_cast<std::size_t>(-1) - 2 * kHugePage) throw std::bad_alloc();
    const std::size_t size = RoundUp(bytes, kHugePage);
    const std::size_t span = size + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + size;
    if (start + span > end) ::munmap(reinterpret_cast<void*>(end), start + span - end);
#ifdef MADV_HUGEPAGE
    // Refused where transparent huge pages are off or missing: 4 KiB pages then, still zero.
    (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void FreePixelMemory(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kPixelMapThreshold) {
        std::free(p);
        return;
    }
    ::munmap(p, RoundUp(bytes, kHugePage));
}

bool operator==(const PixelBytes& a, const Bytes& b) noexcept {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace pw
