/*
 * Lists the volumes offered to the drive lists. Root always comes first, named "/". After it comes
 * each valid mounted volume other than root, with its display name, unless its file system type is
 * in the skip list.
 */
#include "app/app_state.h"

#include <QStorageInfo>

namespace pw {

QVector<Volume> SystemVolumes() {
    QVector<Volume> out;
    out.push_back({"/", QStringLiteral("/")});
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || v.rootPath() == "/") continue;
        const QByteArray fs = v.fileSystemType();
        // Pseudo file systems hold no game files.
        static const QList<QByteArray> skip = {"tmpfs", "devtmpfs", "proc", "sysfs", "overlay",
                                               "squashfs", "devpts", "cgroup", "cgroup2", "nsfs"};
        if (skip.contains(fs)) continue;
        out.push_back({v.rootPath(), v.displayName()});
    }
    return out;
}

}  // namespace pw
