#pragma once
#include <fstream>
#include <functional>
#include <string>

// Under AddressSanitizer freed memory is held back for a while (to catch its use after the free),
// so the peak of work that allocates and frees as it goes shows the sanitizer's hold, not the
// program's need: bounds on such work are checked in plain builds only.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeakShowsFreedMemoryReused = false;
#else
inline constexpr bool kPeakShowsFreedMemoryReused = true;
#endif

// How far this process's peak resident memory rose above its resident memory while `work` ran, in
// KiB; -1 when the kernel cannot tell. Memory goals are shown this way, never by timing.
inline long PeakGrowthKiB(const std::function<void()>& work) {
    auto field = [](const char* name) {
        std::ifstream status("/proc/self/status");
        std::string word;
        long kib = -1;
        while (status >> word)
            if (word == name && status >> kib) break;
        return kib;
    };
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";  // starts the peak over from the present
    }
    const long before = field("VmRSS:");
    work();
    const long peak = field("VmHWM:");
    return before < 0 || peak < 0 ? -1 : peak - before;
}
