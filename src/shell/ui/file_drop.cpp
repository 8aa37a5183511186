#include "shell/ui/file_drop.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <cstring>

#include "base/file_io.h"
#include "shell/ui/services.h"

namespace pw {

QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

bool IsPictureFile(const QString& path) {
    const ReadResult head = ReadFileHead(path.toStdString(), 8);
    if (!head.ok()) return path.endsWith(".bmp", Qt::CaseInsensitive) || path.endsWith(".png", Qt::CaseInsensitive);
    const Bytes& b = head.bytes;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') || (b.size() == 8 && std::memcmp(b.data(), kPng, 8) == 0);
}

bool ConfirmDiscardEdits(QWidget* parent, const QString& title, const QString& loadedName) {
    return ShowMessage(parent, QMessageBox::Question, title,
                       "The changes to " + loadedName + " are not saved.\nLoad the new file and lose them?",
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace pw
