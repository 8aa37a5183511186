#include "shell/ui/services.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

namespace pw {

void CentreOnScreen(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->availableGeometry();
    const QSize size = w->frameGeometry().size().isValid() ? w->frameGeometry().size() : w->size();
    w->move(s.x() + (s.width() - size.width()) / 2, s.y() + (s.height() - size.height()) / 2);
}

QMessageBox::StandardButton ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) {
    // A box made for a window that is itself a parentless modal dialog (the Default Settings window
    // at start-up) is left without a parent: some window managers hand focus back and forth between
    // such a pair for ever, and the box never paints nor answers. It is still application-modal and
    // stands over the middle of that window.
    QWidget* owner = parent ? parent->window() : nullptr;
    const bool orphanDialog = owner && !owner->parentWidget() && owner->isModal() &&
                              (owner->windowType() == Qt::Dialog || owner->windowType() == Qt::Sheet);
    QMessageBox box(icon, title, text, buttons, orphanDialog ? nullptr : parent);
    box.setWindowModality(Qt::ApplicationModal);
    if (orphanDialog) {
        box.adjustSize();
        box.move(owner->frameGeometry().center() - QPoint(box.width() / 2, box.height() / 2));
    }
    box.setDefaultButton(defaultButton);
    if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & QMessageBox::No) box.setEscapeButton(QMessageBox::No);
    // An hourglass left over from the work that led here must not hide the pointer.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    if (busy) QApplication::restoreOverrideCursor();
    return answer;
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

QString FileDateText(const QString& path) {
    const QFileInfo fi(path);
    return QLocale::system().toString(fi.lastModified(), QLocale::ShortFormat);
}

QString FileSizeText(qint64 bytes) {
    // Digit groups always, also under the C locale, which leaves them out by default.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return (bytes == 0 ? QString() : locale.toString(bytes)) + QStringLiteral(" bytes");
}

void FillBackground(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QRect& geometry, const QString& name,
                        Qt::FocusPolicy focus) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    b->setObjectName(name);
    b->setFocusPolicy(focus);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry, const QString& name,
                  const QString& style, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setAlignment(align);
    if (!name.isEmpty()) l->setObjectName(name);
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}

QLabel* MakeDialogTitle(QWidget* parent, const QString& text) {
    auto* title = new QLabel(text, parent);
    QFont big = title->font();
    big.setPointSize(20);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet("QLabel { color: #800000; }");
    title->setAlignment(Qt::AlignCenter);
    return title;
}

namespace {

// Keeps an editor window at the size it is shown maximised with, which the user cannot change: the
// size the window manager gives the maximised window, or, where the manager does not maximise it
// (or never says so), the screen's work area less the frame.
class EditorSizeKeeper : public QObject {
public:
    explicit EditorSizeKeeper(QWidget* w) : QObject(w), window_(w) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only sizes the window system reports: the size a widget has before its first show is
        // none the screen gave.
        if (watched == window_ && e->type() == QEvent::Resize && e->spontaneous())
            keep(static_cast<QResizeEvent*>(e)->size());
        return false;
    }

private:
    void keep(QSize given) {
        QSize size = given;
        if (!window_->isMaximized()) {
            // The window manager did not maximise it, or said nothing about it: the work area
            // less the frame, once there is one around the window.
            QScreen* screen = window_->screen();
            if (!screen) return;
            const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
            size = (screen->availableGeometry().size() - frame).expandedTo(QSize(1, 1));
        }
        if (window_->minimumSize() != size || window_->maximumSize() != size) window_->setFixedSize(size);
    }
    QWidget* window_;
};

}  // namespace

void MakeEditorWindow(QWidget* w) {
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
    w->installEventFilter(new EditorSizeKeeper(w));
}

void MakeFixedDialog(QWidget* w) {
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w->setWindowModality(Qt::ApplicationModal);
}

FixedDialog::FixedDialog(QWidget* parent) : QDialog(parent) { MakeFixedDialog(this); }

void FixedDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!centred_) {
        centred_ = true;
        CentreOnScreen(this);
        firstShown();
    }
}

}  // namespace pw
