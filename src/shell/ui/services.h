#pragma once
#include <QDialog>
#include <QMessageBox>
#include <QRect>
#include <QString>

class QColor;
class QLabel;
class QWidget;

class QLabel;
class QPushButton;

namespace pw {

// Moves a window to the middle of the screen it is on.
void CentreOnScreen(QWidget* w);

// A modal message box: icon, title, text, buttons and the default button; returns the answer.
QMessageBox::StandardButton ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                        const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

// The hourglass for as long as the guard lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Texts of the Load dialogs' "Last Modified" and "FileSize" boxes.
QString FileDateText(const QString& path);
QString FileSizeText(qint64 bytes);  // "1,234 bytes"; 0 shows " bytes"

// Fills a window's background with one colour.
void FillBackground(QWidget* w, const QColor& colour);

// A button or label at a fixed place in a window's client area, as the editors lay them out. The
// editors' buttons take focus from Tab only, so a click leaves the keyboard where it was.
QPushButton* MakeButton(QWidget* parent, const QString& text, const QRect& geometry, const QString& name,
                        Qt::FocusPolicy focus = Qt::TabFocus);
QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry, const QString& name,
                  const QString& style = {}, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// The large dark red title line at the top of the dialogs.
QLabel* MakeDialogTitle(QWidget* parent, const QString& text);

// Fixed dialog without control box and task-bar entry, as every dialog of the program looks.
void MakeFixedDialog(QWidget* w);

// An editor window: a fixed border with a close button only, no minimise or maximise button. It is
// shown maximised and keeps the size of the screen's work area (less the window manager's frame),
// which the user cannot change.
void MakeEditorWindow(QWidget* w);

// Such a dialog that moves to the middle of the screen the first time it shows (its size is only
// known once it is built), then stays where the user puts it.
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    explicit FixedDialog(QWidget* parent);

protected:
    void showEvent(QShowEvent* e) override;
    // Runs once, when the dialog first shows, after it is centred.
    virtual void firstShown() {}

private:
    bool centred_ = false;
};

}  // namespace pw
