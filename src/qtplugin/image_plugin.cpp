/*
 * Answers Qt's plugin queries for the game's formats. A named pix, fli or flc format is always
 * readable; with no format, the device's first bytes decide through SniffGameFile. create chooses
 * by content before name, so a file with an FLI header gets the FLI handler even when asked for as
 * pix.
 */
#include "qtplugin/image_plugin.h"

#include <QIODevice>

#include "qtplugin/image_handlers.h"

namespace pw {

QImageIOPlugin::Capabilities PitwrightImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    if (format == "pix" || format == "fli" || format == "flc") return CanRead;
    if (!format.isEmpty() || !device || !device->isOpen()) return {};
    return SniffGameFile(device) == GameFileKind::None ? Capabilities() : Capabilities(CanRead);
}

QImageIOHandler* PitwrightImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    // By content first, as the editor tells files apart, else by the name's format.
    GameFileKind kind = SniffGameFile(device);
    // When nothing is recognised, every format other than pix falls to the FLI handler.
    if (kind == GameFileKind::None) kind = format == "pix" ? GameFileKind::Pix : GameFileKind::Fli;
    QImageIOHandler* handler = kind == GameFileKind::Pix ? static_cast<QImageIOHandler*>(new PixImageHandler)
                                                         : static_cast<QImageIOHandler*>(new FliImageHandler);
    handler->setDevice(device);
    handler->setFormat(kind == GameFileKind::Pix ? "pix" : format == "flc" ? "flc" : "fli");
    return handler;
}

}  // namespace pw
