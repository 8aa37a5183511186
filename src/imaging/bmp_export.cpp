/*
 * Makes file names from frame names and writes frame files. ExportFrames checks each frame, has an
 * encoder fill one shared scratch buffer, then writes that buffer through WriteFileAtomic and
 * gathers failures instead of stopping. ExportBmpFrames supplies the BMP encoder.
 */
#include "imaging/bmp_export.h"

#include "base/file_io.h"
#include "imaging/bmp.h"

namespace pw {

std::string SafeFileStem(std::string_view name) {
    std::string s(name);
    for (char& ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Control characters, DEL and both slashes become '_'; bytes from 0x80 up are kept.
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') ch = '_';
    }
    // Only the first character is changed: "..x" becomes "_.x".
    if (!s.empty() && s[0] == '.') s[0] = '_';
    return s;
}

std::string SafeFileName(std::string_view name, std::string_view extension) {
    const std::string stem = SafeFileStem(name);
    // An empty name with ".bmp" gives "_.bmp".
    return (stem.empty() ? std::string("_") : stem) + std::string(extension);
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // A Latin-1 byte equals its code point, which takes two UTF-8 bytes: 0xE9 becomes 0xC3
            // 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<BmpExportFailure> ExportFrames(const std::string& dir, const std::vector<BmpExportFrame>& frames,
                                           Bytes& scratch, const ExportEncoder& encode,
                                           const ExportProgressFn& progress) {
    std::vector<BmpExportFailure> failed;
    // A directory already ending in '/' gets no second one.
    const std::string prefix = !dir.empty() && dir.back() == '/' ? dir : dir + "/";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Reported before each frame as frames done so far; the final call after the loop reports
        // the total, even for an empty list.
        if (progress) progress(i, frames.size());
        const BmpExportFrame& f = frames[i];
        const std::string path = prefix + f.fileName;
        // Checked per frame, so every frame gets its own failure entry.
        if (dir.empty()) {
            // No directory is no licence to write at the root.
            failed.push_back({f.fileName, "no directory was chosen"});
            continue;
        }
        if (!f.pixels || f.width <= 0 || f.height <= 0) {
            failed.push_back({path, "the frame has no pixels"});
            continue;
        }
        // The same scratch buffer is reused, and each encoder call overwrites it for its frame.
        if (const auto encoded = encode(f, scratch); !encoded) {
            failed.push_back({path, encoded.error()});
            continue;
        }
        if (const auto written = WriteFileAtomic(path, scratch); !written) {
            // The file layer names the path; the caller lists the paths, so keep only the reason.
            std::string err = written.error();
            const std::string named = "cannot write " + path + ": ";
            // The prefix is removed only when the message begins with exactly that text.
            if (err.compare(0, named.size(), named) == 0) err.erase(0, named.size());
            failed.push_back({path, err});
        }
    }
    if (progress) progress(frames.size(), frames.size());
    return failed;
}

std::vector<BmpExportFailure> ExportBmpFrames(const std::string& dir, const std::vector<BmpExportFrame>& frames,
                                              Bytes& bmpImage, const ExportProgressFn& progress) {
    return ExportFrames(dir, frames, bmpImage, [](const BmpExportFrame& f, Bytes& image) -> Result<void> {
        // The header takes 16-bit sizes; a larger frame would be written with a wrong size.
        if (f.width > 0xFFFF || f.height > 0xFFFF) return Failure("the frame is larger than 65535 pixels on a side");
        // bmpImage must already hold the palette's header block; only the sizes and rows are
        // rewritten here.
        BuildBmpImage(image, f.width, f.height, f.pixels);
        return {};
    }, progress);
}

}  // namespace pw
