#pragma once
// Reading the game's files in any Qt program: a PIX file as a sequence of frames, an FLI/FLC file as
// an animation. Read only; the bytes are read from the device once, within the core readers' limits.
#include <QByteArray>
#include <QImageIOHandler>
#include <optional>
#include <string>

#include "fli/fli_stream.h"
#include "pix/pix_document.h"
#include "shell/viewer_palettes.h"

class QIODevice;

namespace pw {

enum class GameFileKind { None, Pix, Fli };

// What the device's first bytes show, left unread: an animation by its header, a PIX file only by
// the text header of our own PIX files (the game's own have no fixed first bytes, so they are known
// by their name instead).
GameFileKind SniffGameFile(QIODevice* device);

// The game palettes as pitwr.dat and pitwr.ini give them to viewers, found from where this plugin
// is installed; an error when pitwr.dat is not there.
Result<ViewerPalettes> PluginPalettes();

// A PIX file: one image per frame, each named by the text key "Name".
class PixImageHandler : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    int imageCount() const override;
    int currentImageNumber() const override;
    bool jumpToImage(int imageNumber) override;
    bool jumpToNextImage() override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

private:
    bool load() const;

    mutable bool loaded_ = false;
    mutable bool usable_ = false;
    mutable PixDocument doc_;
    mutable Palette256 colours_{};
    int next_ = 0;  // 0-based number of the frame the next read gives
};

// An FLI/FLC animation: its frames in order, at its speed, looping when it has a ring frame.
class FliImageHandler : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    int imageCount() const override;
    int currentImageNumber() const override;
    bool jumpToImage(int imageNumber) override;
    bool jumpToNextImage() override;
    int loopCount() const override;
    int nextImageDelay() const override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

private:
    bool load() const;

    mutable bool loaded_ = false;
    mutable bool usable_ = false;
    mutable QByteArray bytes_;
    mutable FliFrameStream stream_;
    std::optional<Palette256> menu_;
    int next_ = 0;  // 0-based number of the frame the next read gives
};

}  // namespace pw
