#pragma once
#include <QImageIOPlugin>

namespace pw {

// The image-format plugin Qt loads from its imageformats folder: PIX files by the name "pix" (or
// our own PIX header), FLI and FLC animations by their header or name.
class PitwrightImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "pitwright.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

}  // namespace pw
