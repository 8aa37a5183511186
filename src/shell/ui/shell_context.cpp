/*
 * Resolves where the program's own files live and which volumes the drive lists offer. AppFile
 * asks LocateProgramFiles with the program directory, the data directory joined onto it, and the
 * XDG_CONFIG_HOME and HOME variables. It creates the configuration directory only when the chosen
 * path lies in it. ListedVolumes uses an injected lister when one is set, else SystemVolumes,
 * which reads QStorageInfo.
 */
#include "shell/ui/shell_context.h"

#include <QStorageInfo>
#include <cstdlib>

#include "shell/paths.h"
#include "shell/program_files.h"

namespace pw {

QString AppFile(const QString& appDir, const QString& name) {
    const std::string app = appDir.toStdString();
    const ProgramFiles files = LocateProgramFiles(app, PaneJoin(app, PITWRIGHT_RELATIVE_DATADIR),
                                                  std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    const std::string path = files.file(name.toStdString());
    // Only what is written there needs the directory; a failure shows when that write fails.
    if (DirectoryOf(path) == files.configDir) (void)EnsureConfigDir(files);
    return QString::fromStdString(path);
}

QVector<Volume> ListedVolumes(const VolumeLister& lister) { return lister ? lister() : SystemVolumes(); }

QVector<Volume> SystemVolumes() {
    QVector<Volume> out;
    // "/" is added by hand and skipped inside the loop, so it heads the list exactly once whatever
    // order the mounts come in.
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
