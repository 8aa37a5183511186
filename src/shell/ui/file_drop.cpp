/*
 * Lets an editor window take a file dropped from outside. A FileDropFilter owned by the window
 * watches its drag events: DragEnter works out once what the file is, DragMove and Drop ask target
 * what a drop at that point would do, and the chosen action runs later from the event loop. The
 * free functions serve it and the editors: finding the drag's single local file, telling pictures
 * by their first bytes, asking before edits are lost, and finding the shown widget under a point.
 */
#include "shell/ui/file_drop.h"

#include <QDropEvent>
#include <QMainWindow>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "base/file_io.h"
#include "imaging/picture.h"
#include "shell/ui/services.h"

namespace pw {

namespace {

// Watches the window's drag and drop events; lives as long as the window.
class FileDropFilter : public QObject {
public:
    FileDropFilter(QMainWindow* window, const ShellContext& ctx, FileDropActions actions)
        : QObject(window), window_(window), ctx_(ctx), actions_(std::move(actions)) {
        window->setAcceptDrops(true);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter: {
                // What the file is, told once for the whole drag: a picture may still be carried
                // to a target, and the moves decide where it may land.
                auto* e = static_cast<QDragEnterEvent*>(event);
                path_ = DroppedFile(e->mimeData());
                // The checks run in order: a picture is Picture whatever editor its path belongs
                // to; a document of this editor loads here; another editor's file goes elsewhere
                // only when ctx can open files; anything else is refused.
                const std::optional<EditorKind> editor = path_.isEmpty() ? std::nullopt : ctx_.editorOf(path_);
                kind_ = path_.isEmpty()                          ? Kind::None
                        : IsPictureFile(path_)                   ? Kind::Picture
                        : editor == actions_.self                ? Kind::Document
                        : editor && ctx_.OpenFile ? Kind::Elsewhere
                                                                 : Kind::None;
                if (kind_ != Kind::None) e->acceptProposedAction();
                return true;
            }
            case QEvent::DragMove: {
                auto* e = static_cast<QDragMoveEvent*>(event);
                // For a picture the target is checked at every move, so the cursor shows a refusal
                // over places that take no picture.
                if (target(e->position().toPoint()) != kNone) e->acceptProposedAction();
                else e->ignore();
                return true;
            }
            case QEvent::DragLeave:
                // Any drop or move that arrives before a fresh DragEnter is then refused.
                kind_ = Kind::None;
                return true;
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(event);
                // The path and the target are copied before kind_ is cleared, because the delayed
                // lambda runs after the drag state is reset.
                const QString path = path_;
                const int where = target(e->position().toPoint());
                kind_ = Kind::None;
                if (where == kNone) {
                    e->ignore();
                    return true;
                }
                e->acceptProposedAction();
                QTimer::singleShot(0, this, [this, where, path] {
                    if (where == kLoad) actions_.load(path);
                    else if (where == kElsewhere) ctx_.OpenFile(path, window_);
                    else actions_.import(where, path);
                });
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    // Negative, so they cannot clash with picture target indexes, which start at 0.
    static constexpr int kNone = -1, kLoad = -2, kElsewhere = -3;
    enum class Kind { None, Picture, Document, Elsewhere };
    // What a drop of the dragged file at pos does: kLoad, the picture target it lands on, or kNone.
    int target(QPoint pos) const {
        switch (kind_) {
            // max folds every negative answer into kNone; a stray -2 would otherwise read as
            // kLoad.
            case Kind::Picture: return std::max(actions_.pictureTargetAt(pos), kNone);
            case Kind::Document: return kLoad;
            case Kind::Elsewhere: return kElsewhere;
            default: return kNone;
        }
    }

    QMainWindow* window_;
    ShellContext ctx_;
    QString path_;  // the file the drag carries, as its DragEnter found it
    Kind kind_ = Kind::None;
    FileDropActions actions_;
};

}  // namespace

QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

bool IsPictureFile(const QString& path) {
    // Only the first 8 bytes are read, and LooksLikePicture decides by them. When the file cannot
    // be read, its lowercased suffix is looked up in PictureFileExtensions instead: "CAR.PNG"
    // looks up "png".
    const ReadResult head = ReadFileHead(path.toStdString(), 8);
    if (!head.ok()) {
        const std::string suffix = QFileInfo(path).suffix().toLower().toStdString();
        const std::vector<std::string>& known = PictureFileExtensions();
        return std::find(known.begin(), known.end(), suffix) != known.end();
    }
    return LooksLikePicture(head.value().data(), head.value().size());
}

bool ConfirmDiscardEdits(QWidget* parent, const QString& title, const QString& loadedName) {
    return ShowMessage(parent, QMessageBox::Question, title,
                       "The changes to " + loadedName + " are not saved.\nLoad the new file and lose them?",
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool ConfirmLeaveEdits(QWidget* parent, const QString& title, const QString& loadedName) {
    return ShowMessage(parent, QMessageBox::Question, title,
                       "Changes to " + loadedName + " are not saved. Leave and lose them?",
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void AcceptFileDrops(QMainWindow* window, const ShellContext& ctx, FileDropActions actions) {
    // The filter is not kept here; the window owns it and deletes it.
    new FileDropFilter(window, ctx, std::move(actions));
}

int PlaceUnder(const QWidget* window, QPoint pos, const std::vector<const QWidget*>& places) {
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QWidget* p = places[i];
        // pos is mapped from window coordinates into each widget's own. Hidden widgets are
        // skipped, and the first match in list order wins, so of two overlapping places the
        // earlier one is returned.
        if (!p->isHidden() && p->rect().contains(p->mapFrom(window, pos))) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace pw
