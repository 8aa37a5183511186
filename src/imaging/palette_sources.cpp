/*
 * Reads a user's 256-colour palette from one of three layouts, chosen by content rather than by
 * file name. ReadPaletteSource loads the file under a size cap, then hands it to the BMP or
 * JASC-PAL parser by its first bytes, or reads it as raw RGB triples when it is exactly 768 bytes
 * long. Each parser fills a zeroed Palette256, so slots past the colours the file gives stay
 * black. Every parser failure goes through fail, so its text starts with the path.
 */
#include "imaging/palette_sources.h"

#include <charconv>
#include <sstream>

#include "imaging/bmp.h"
#include "base/file_io.h"

namespace pw {
namespace {

PaletteSourceResult fail(const std::string& path, const std::string& why) { return Failure(path + ": " + why); }

PaletteSourceResult fromBmp(const std::string& path, const Bytes& b) {
    // The 54 bytes are the 14-byte file header and the smallest (40-byte) info header; the bit
    // depth sits at offset 28 of the file and the colours-used count at offset 46.
    if (b.size() < 54) return fail(path, "the BMP header is cut short");
    const std::uint32_t infoSize = getLe32(b.data() + 14);
    const std::uint32_t bits = getLe16(b.data() + 28);
    if (infoSize < 40 || infoSize > 1024) return fail(path, "not a Windows BMP with a 40-byte or larger info header");
    if (bits != 8) return fail(path, "not an 8-bit BMP (it has " + std::to_string(bits) + " bits per pixel)");
    std::uint32_t used = getLe32(b.data() + 46);
    // A count of 0 means the full table of 2^8 colours, and a count above 256 is clamped, so the
    // loop never writes past the palette.
    if (used == 0 || used > 256) used = 256;
    const std::size_t table = 14 + infoSize;
    if (b.size() < table + 4 * used) return fail(path, "the colour table is cut short");
    Palette256 colours{};
    for (std::size_t k = 0; k < used; ++k) {
        // Table entries are 4 bytes each, stored blue, green, red, then an unused byte, starting
        // right after both headers.
        const std::uint8_t* e = b.data() + table + 4 * k;
        colours[k] = {e[2], e[1], e[0]};
    }
    return colours;
}

PaletteSourceResult fromJasc(const std::string& path, const Bytes& b) {
    std::istringstream in(std::string(b.begin(), b.end()));
    std::string line;
    auto next = [&](std::string& out) {
        if (!std::getline(in, out)) return false;
        // Dropping a trailing carriage return lets files with CRLF line ends compare equal to the
        // expected text.
        if (!out.empty() && out.back() == '\r') out.pop_back();
        return true;
    };
    if (!next(line) || line != "JASC-PAL") return fail(path, "not a JASC-PAL file");
    // The line itself is not quoted: it is the file's bytes, and may hold terminal control codes.
    if (!next(line) || line != "0100") return fail(path, "unknown JASC-PAL version (only 0100 is read)");
    if (!next(line)) return fail(path, "the colour count is missing");
    int count = 0;
    {
        const auto res = std::from_chars(line.data(), line.data() + line.size(), count);
        if (res.ec != std::errc() || count < 1 || count > 256)
            return fail(path, "the colour count must be 1 to 256");
    }
    Palette256 colours{};
    for (int k = 0; k < count; ++k) {
        if (!next(line)) return fail(path, "colour " + std::to_string(k) + " is missing");
        std::istringstream f(line);
        int c[3];
        if (!(f >> c[0] >> c[1] >> c[2])) return fail(path, "line " + std::to_string(k + 4) + " is not three numbers");
        for (int v : c)
            if (v < 0 || v > 255) return fail(path, "line " + std::to_string(k + 4) + " has a value outside 0 to 255");
        colours[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                                static_cast<std::uint8_t>(c[2])};
    }
    return colours;
}

}  // namespace

PaletteSourceResult ReadPaletteSource(const std::string& path) {
    ReadResult file = ReadWholeFile(path, 16 * 1024 * 1024);
    if (!file.ok()) return Failure(file.error());  // the reason names the file already
    const Bytes& b = file.value();
    // The signatures are tried before the size, so a 768-byte file that begins with "BM" or
    // "JASC-PAL" is parsed as that format and never as raw RGB.
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return fromBmp(path, b);
    if (b.size() >= 8 && std::string(b.begin(), b.begin() + 8) == "JASC-PAL") return fromJasc(path, b);
    if (b.size() == 768) {
        Palette256 colours{};
        for (std::size_t k = 0; k < 256; ++k) colours[k] = {b[3 * k], b[3 * k + 1], b[3 * k + 2]};
        return colours;
    }
    return fail(path, "not an 8-bit BMP, a JASC-PAL file or a raw 768-byte palette");
}

}  // namespace pw
