/*
 * Decodes MP3 bytes already held in memory through libmpg123, whose reader and seek callbacks work
 * on a MemoryStream instead of a file. Open sets up a decoder that gives only 32-bit float output,
 * mono or stereo, at any rate the library supports, and records the rate and channels. ProbeMp3
 * then scans the frames for the length, and DecodeMp3 reads every sample in blocks, within a
 * sample budget. HandleDeleter closes and deletes each decoder when its Handle leaves scope.
 */
#include "sound/mp3_decode.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pw {
namespace {

// libmpg123 reads the bytes the file layer read, never the file itself.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

mpg123_ssize_t StreamRead(void* handle, void* buffer, std::size_t count) {
    auto* m = static_cast<MemoryStream*>(handle);
    // A position at or past the end, which StreamSeek allows, reads zero bytes, and libmpg123
    // takes that as the end of the stream.
    const std::size_t n = m->pos < m->size ? std::min(count, m->size - m->pos) : 0;
    std::memcpy(buffer, m->data + m->pos, n);
    m->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t StreamSeek(void* handle, off_t offset, int whence) {
    auto* m = static_cast<MemoryStream*>(handle);
    const auto base = static_cast<off_t>(whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size);
    // Offsets come from the file: a sum that would overflow, or a position before the start,
    // returns -1 and leaves pos unchanged.
    if (offset > 0 ? base > std::numeric_limits<off_t>::max() - offset : base + offset < 0) return -1;
    m->pos = static_cast<std::size_t>(base + offset);
    return static_cast<off_t>(m->pos);
}

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

DecodeResult Fail(std::string why) { return Failure(std::move(why)); }

// A decoder on the stream, set to give float samples at the file's own rate and channels, quietly,
// without the encoder's delay and padding where the file states them; `d` learns the shape.
Result<Handle> Open(MemoryStream& stream, DecodedSound& d) {
    static std::once_flag once;
    // mpg123_init runs once per process, even when several threads open decoders at the same time.
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) return Failure(std::string("the MP3 decoder could not start (") + mpg123_plain_strerror(err) + ")");
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // All output formats are cleared first, so only the float ones added next are accepted, and
    // every frame comes out as float at the file's own rate.
    mpg123_format_none(h.get());
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_replace_reader_handle(h.get(), StreamRead, StreamSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(h.get(), &stream) != MPG123_OK)
        return Failure(std::string("the MP3 decoder could not open it (") + mpg123_strerror(h.get()) + ")");
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK)
        return Failure(std::string("it holds no MP3 sound that can be read (") + mpg123_strerror(h.get()) + ")");
    d.info.kind = "mp3";
    d.info.rate = static_cast<int>(rate);
    d.info.channels = channels;
    return h;
}

}  // namespace

DecodeResult ProbeMp3(const std::uint8_t* data, std::size_t size) {
    MemoryStream stream{data, size};
    DecodedSound d;
    const Result<Handle> h = Open(stream, d);
    if (!h) return Fail(h.error());
    // The frames are counted, not estimated from the first one; a length that cannot be counted is
    // left unknown (0), as for any stream that does not state it, and decoding tells the rest.
    const off_t length = mpg123_scan(h.value().get()) == MPG123_OK ? mpg123_length(h.value().get()) : 0;
    d.info.frames = length > 0 ? static_cast<std::int64_t>(length) : 0;
    return d;
}

DecodeResult DecodeMp3(const std::uint8_t* data, std::size_t size, std::int64_t maxSamples) {
    MemoryStream stream{data, size};
    DecodedSound d;
    const Result<Handle> opened = Open(stream, d);
    if (!opened) return Fail(opened.error());
    mpg123_handle* h = opened.value().get();
    const int ch = d.info.channels;
    std::vector<float> block(std::size_t{4608} * ch);
    std::int64_t frames = 0;
    for (;;) {
        std::size_t done = 0;
        const int r = mpg123_read(h, block.data(), block.size() * sizeof(float), &done);
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(h, &rate, &channels, &encoding);
            // A format change is accepted only when it repeats the opening rate and channels,
            // because d.info and the block stride were set from them.
            if (rate != d.info.rate || channels != ch) return Fail("its sample rate or channels change midway");
        } else if (r != MPG123_OK && r != MPG123_DONE) {
            return Fail(std::string("its sound data is damaged (") + mpg123_strerror(h) + ")");
        }
        // done counts bytes: in stereo, 36864 bytes are 9216 floats, so got is 4608 frames.
        const std::int64_t got = static_cast<std::int64_t>(done / sizeof(float)) / ch;
        if (got > 0) {
            // The budget counts samples across all channels, so it is checked in frames: a
            // maxSamples of 1000000 in stereo allows 500000 frames, and the block that would pass
            // that limit fails before it is copied.
            if (frames + got > maxSamples / ch)
                return Fail("it is too long to be a game sound (more than " + std::to_string(maxSamples / ch) + " frames)");
            d.samples.insert(d.samples.end(), block.begin(), block.begin() + got * ch);
            frames += got;
        }
        // MPG123_DONE can come with a last partial block, which has already been kept above before
        // the loop ends.
        if (r == MPG123_DONE) break;
    }
    d.info.frames = frames;
    return d;
}

}  // namespace pw
