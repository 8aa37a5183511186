/*
 * Implements Qt image handlers for PIX and FLI/FLC files. Each handler reads the whole device
 * once, on the first call that needs it, through load(); loaded_ makes later calls repeat the
 * first outcome, so even const queries may trigger the read. next_ counts the frames already
 * given: read advances it, jumpToImage sets it, and option and canRead look at the frame it points
 * to. Colours come from the palettes found from the plugin's install place, or, for FLI, from the
 * file's own colours once it has them.
 */
#include "qtplugin/image_handlers.h"

#include <dlfcn.h>

#include <QIODevice>
#include <QImage>
#include <QList>
#include <QSize>
#include <QVariant>
#include <QtDebug>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/file_names.h"
#include "shell/program_files.h"

namespace pw {
namespace {

// The text header of the PIX files we write ourselves (see ComposePixFile).
constexpr char kOwnPixHeader[] = "PWPIX1\x1a";
// sizeof counts the terminating zero, so one is taken off to compare only the header's characters.
constexpr qint64 kOwnPixHeaderSize = sizeof kOwnPixHeader - 1;

// The device's bytes from where it stands, into `out`, when there are at most `limit`: a file
// larger than its reader takes is refused before it is read.
template <class Buffer>
bool ReadDevice(QIODevice* device, std::uint64_t limit, Buffer& out) {
    if (!device || !device->isReadable()) return false;
    if (!device->isSequential()) {
        // A seekable device knows how much is left, so an oversized file is refused before any
        // byte is read: with limit 1000 and 1500 bytes left, this returns false at once.
        const qint64 left = device->size() - device->pos();
        if (left < 0 || static_cast<std::uint64_t>(left) > limit) return false;
        out.resize(static_cast<std::size_t>(left));
        return left == 0 || device->read(reinterpret_cast<char*>(out.data()), left) == left;
    }
    // A sequential device has no known size, so it is read in 1 MiB blocks, growing out each time.
    // Reading stops when a read gives nothing and no more data arrives within 30 seconds.
    constexpr qint64 kBlock = qint64{1} << 20;
    std::size_t have = 0;
    for (;;) {
        // Checked before each block, so at most one block past the limit is read before giving up.
        if (have > limit) return false;
        out.resize(have + static_cast<std::size_t>(kBlock));
        const qint64 n = device->read(reinterpret_cast<char*>(out.data()) + have, kBlock);
        if (n < 0) return false;
        have += static_cast<std::size_t>(n);
        if (n == 0 && !device->waitForReadyRead(30000)) break;
    }
    // Trims the unused tail of the last block; the final check catches data that crossed the limit
    // during that block.
    out.resize(have);
    return have <= limit;
}

QList<QRgb> ColourTable(const Palette256& colours) {
    QList<QRgb> table;
    table.reserve(256);
    for (const Rgb& c : colours) table.append(qRgb(c.r, c.g, c.b));
    return table;
}

// Text from a file as a viewer may show it: control characters would break the "key: value"
// lines of an image's description.
QString ShownName(const std::string& name) {
    QString s = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    for (QChar& c : s)
        if (c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char('?');
    return s;
}

// Where this plugin's own file lies, from the address of something in it.
std::string PluginDirectory() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&PluginDirectory), &info) || !info.dli_fname) return ".";
    return DirectoryOf(info.dli_fname);
}

void WarnOnce(const std::string& why) {
    // The flag is static and shared by every handler, so only the first palette failure in the
    // process is logged.
    static bool warned = false;
    if (warned) return;
    warned = true;
    qWarning("pitwright image plugin: %s", why.c_str());
}

}  // namespace

namespace {

// The animation header the device's next bytes hold, left unread.
Result<FliHeader> PeekFliHeader(QIODevice* device) {
    if (!device || !device->isReadable()) return Failure("nothing to read");
    // peek leaves the device position unchanged, so the handler created afterwards reads from the
    // same place; a shorter head is passed on for ParseFliHeader to judge.
    const QByteArray head = device->peek(128);
    return ParseFliHeader(reinterpret_cast<const std::uint8_t*>(head.constData()), static_cast<std::size_t>(head.size()));
}

}  // namespace

GameFileKind SniffGameFile(QIODevice* device) {
    if (!device || !device->isReadable()) return GameFileKind::None;
    if (const Result<FliHeader> h = PeekFliHeader(device); h && IsFliMagic(h->magic))
        return GameFileKind::Fli;
    const QByteArray head = device->peek(kOwnPixHeaderSize);
    const auto* b = reinterpret_cast<const std::uint8_t*>(head.constData());
    // The size check comes before memcmp, so a device shorter than the header never matches and
    // memcmp stays within head.
    if (head.size() >= kOwnPixHeaderSize && std::memcmp(b, kOwnPixHeader, kOwnPixHeaderSize) == 0)
        return GameFileKind::Pix;
    return GameFileKind::None;
}

Result<ViewerPalettes> PluginPalettes() {
    // Installed, the data lies at a fixed place relative to the plugins folder, as the editor's lies
    // relative to its program.
    const std::string dir = PluginDirectory();
    // The installed data directory is the plugin folder joined with the build-time relative path;
    // LocateProgramFiles uses it only when pitwr.dat is not beside the plugin.
    const ProgramFiles files = LocateProgramFiles(dir, PaneJoin(dir, PITWRIGHT_PLUGIN_RELATIVE_DATADIR),
                                                  std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    return ReadViewerPalettes(files);
}

// ---- PIX ----------------------------------------------------------------------------------------

bool PixImageHandler::load() const {
    // After the first call, the cached outcome is returned, success or failure, so a failed load
    // is never retried.
    if (loaded_) return usable_;
    loaded_ = true;
    PixelBytes bytes;
    if (!ReadDevice(device(), kMaxPixFileBytes, bytes)) return false;
    doc_.PixFileLength = static_cast<std::int32_t>(bytes.size());
    doc_.PixBytes = std::move(bytes);
    // A file in which no frame is found is not treated as a PIX file.
    if (ScanPixFrames(doc_).framesFound == 0) return false;
    const Result<ViewerPalettes> palettes = PluginPalettes();
    if (!palettes) {
        WarnOnce(palettes.error());
        return false;
    }
    colours_ = palettes->pix;
    usable_ = true;
    return true;
}

bool PixImageHandler::canRead() const {
    // The game's PIX files have no fixed first bytes: before they are read, any file given as one may be.
    if (!loaded_) return device() && device()->isReadable();
    return usable_ && next_ < doc_.PixFrameCount;
}

bool PixImageHandler::read(QImage* image) {
    if (!load() || next_ >= doc_.PixFrameCount) return false;
    // The document numbers frames from 1, so incrementing first turns the 0-based next_ into frame
    // number k: with next_ 0, frame 1 is read and next_ becomes 1.
    const int k = ++next_;
    const QSize size(doc_.FrameWidths[k], doc_.FrameHeights[k]);
    // A frame of no pixels has no picture; the frames after it still do.
    if (size.isEmpty() || !QImageIOHandler::allocateImage(size, QImage::Format_Indexed8, image)) return false;
    // The image's bytes per line is passed so the copy can follow QImage's row padding.
    if (!CopyFramePixels(doc_, k, image->bits(), static_cast<std::size_t>(image->bytesPerLine()))) return false;
    image->setColorTable(ColourTable(colours_));
    image->setText(QStringLiteral("Name"), ShownName(doc_.FrameNames[k]));
    return true;
}

int PixImageHandler::imageCount() const { return load() ? doc_.PixFrameCount : 0; }

int PixImageHandler::currentImageNumber() const { return next_; }

bool PixImageHandler::jumpToImage(int imageNumber) {
    // Accepts 0 to count-1; with 3 frames, jumpToImage(2) makes the next read give frame 3.
    if (!load() || imageNumber < 0 || imageNumber >= doc_.PixFrameCount) return false;
    next_ = imageNumber;
    return true;
}

bool PixImageHandler::jumpToNextImage() { return jumpToImage(next_ + 1); }

bool PixImageHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ImageFormat || option == Description;
}

QVariant PixImageHandler::option(ImageOption option) const {
    if (!load() || next_ >= doc_.PixFrameCount) return {};
    // Options describe the frame the next read gives, which is document frame next_ + 1.
    const int k = next_ + 1;
    switch (option) {
        case Size: return QSize(doc_.FrameWidths[k], doc_.FrameHeights[k]);
        case ImageFormat: return QImage::Format_Indexed8;
        case Description: return QStringLiteral("Name: ") + ShownName(doc_.FrameNames[k]);
        default: return {};
    }
}

// ---- FLI / FLC ----------------------------------------------------------------------------------

bool FliImageHandler::load() const {
    if (loaded_) return usable_;
    loaded_ = true;
    // A file over kMaxFliFileBytes, or one that cannot be read, leaves the handler unusable for
    // good.
    if (!ReadDevice(device(), kMaxFliFileBytes, bytes_)) return false;
    Result<FliFrameStream> s = FliFrameStream::Open(reinterpret_cast<const std::uint8_t*>(bytes_.constData()),
                                                    static_cast<std::size_t>(bytes_.size()));
    if (!s) return false;
    stream_ = std::move(s.value());
    usable_ = true;
    return true;
}

bool FliImageHandler::canRead() const {
    // Before loading, only the header is checked, by peeking, so the device position does not
    // move.
    if (!loaded_) return PeekFliHeader(device()).ok();
    return usable_ && next_ < stream_.frameCount();
}

bool FliImageHandler::read(QImage* image) {
    if (!load() || next_ >= stream_.frameCount()) return false;
    const int k = ++next_;
    if (!stream_.seek(k)) return false;  // damaged: the frames before it were shown
    const Palette256* colours = stream_.colours();
    if (!colours) {
        // Frames before the file's own colours are shown in the menu palette.
        if (!menu_) {
            const Result<ViewerPalettes> palettes = PluginPalettes();
            if (!palettes) {
                WarnOnce(palettes.error());
                return false;
            }
            menu_ = palettes->menu;
        }
        colours = &*menu_;
    }
    const QSize size(stream_.width(), stream_.height());
    if (!QImageIOHandler::allocateImage(size, QImage::Format_Indexed8, image)) return false;
    // Copied one row at a time because the image's scan lines may be longer than the frame width.
    const std::size_t w = static_cast<std::size_t>(stream_.width());
    for (int y = 0; y < stream_.height(); ++y)
        std::memcpy(image->scanLine(y), stream_.pixels() + static_cast<std::size_t>(y) * w, w);
    image->setColorTable(ColourTable(*colours));
    return true;
}

int FliImageHandler::imageCount() const { return load() ? stream_.frameCount() : 0; }

int FliImageHandler::currentImageNumber() const { return next_; }

bool FliImageHandler::jumpToImage(int imageNumber) {
    if (!load() || imageNumber < 0 || imageNumber >= stream_.frameCount()) return false;
    next_ = imageNumber;
    return true;
}

bool FliImageHandler::jumpToNextImage() { return jumpToImage(next_ + 1); }

// For Qt, -1 means loop forever and 0 means play once.
int FliImageHandler::loopCount() const { return load() && stream_.hasRingFrame() ? -1 : 0; }

int FliImageHandler::nextImageDelay() const { return load() ? static_cast<int>(stream_.speedMs()) : 0; }

bool FliImageHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ImageFormat || option == Animation;
}

QVariant FliImageHandler::option(ImageOption option) const {
    switch (option) {
        // Animation and format are answered without loading; only Size needs the file read.
        case Animation: return true;
        case ImageFormat: return QImage::Format_Indexed8;
        case Size: return load() ? QVariant(QSize(stream_.width(), stream_.height())) : QVariant();
        default: return {};
    }
}

}  // namespace pw
