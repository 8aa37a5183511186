// Leaving a picture editor (File > Exit, the close box, GoTo, another editor's file dropped on it)
// asks first only when edits are not saved; No keeps the editor and the edits.
#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "app/navigator.h"
#include "fli/ui/fli_ui_support.h"
#include "pix/ui/pix_ui_support.h"
#include "sound/ui/wav_ed_window.h"

namespace pw::test {
namespace {

// Answers every message box that comes up while it lives with `button`, noting what each said.
// Unlike whenModal it stops when it goes, so it never answers a later case's question.
class Answerer {
public:
    explicit Answerer(QMessageBox::StandardButton button) {
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts << box->text();
            defaults << box->standardButton(box->defaultButton());
            box->button(button)->click();
        });
        timer_.start(10);
    }
    QStringList texts;
    QList<QMessageBox::StandardButton> defaults;

private:
    QTimer timer_;
};

enum class Way { Exit, CloseBox, GoTo, Drop };
const char* Name(Way w) {
    switch (w) {
        case Way::Exit: return "File > Exit";
        case Way::CloseBox: return "the close box";
        case Way::GoTo: return "GoTo";
        case Way::Drop: return "another editor's file dropped";
    }
    return "";
}

QAction* MenuItem(QMainWindow* w, const QString& menu, const QString& item) {
    for (QAction* m : w->menuBar()->actions())
        if (m->text() == menu)
            for (QAction* a : m->menu()->actions())
                if (a->text() == item) return a;
    return nullptr;
}

void DropFile(QWidget* window, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint pos(400, 400);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}

// Leaves `window` the given way; for GoTo and a drop, towards the other picture editor
// (`goToItem` names its GoTo item, `otherFile` is a file of its kind).
void Leave(QMainWindow* window, QAction* exit, Way way, const QString& goToItem, const std::string& otherFile) {
    switch (way) {
        case Way::Exit: exit->trigger(); break;
        case Way::CloseBox: window->close(); break;
        case Way::GoTo: MenuItem(window, "&GoTo", goToItem)->trigger(); break;
        case Way::Drop: DropFile(window, otherFile); break;
    }
}

}  // namespace
}  // namespace pw::test

using namespace pw;
using namespace pw::test;

class LeaveTest : public QObject {
    Q_OBJECT
private slots:
    // Each editor, each way out, with nothing unsaved (no question), then with an edit not saved
    // answered No (the editor stays with its edit) and Yes (it goes).
    void leavingAsksOnlyWithUnsavedEdits() {
        enum class Edit { None, AnswerNo, AnswerYes };
        for (const bool pix : {true, false})
            for (const Way way : {Way::Exit, Way::CloseBox, Way::GoTo, Way::Drop})
                for (const Edit edit : {Edit::None, Edit::AnswerNo, Edit::AnswerYes}) {
                    const QString what = QString("%1 editor, %2, %3")
                                             .arg(pix ? "PIX" : "FLI", Name(way),
                                                  edit == Edit::None ? "nothing unsaved"
                                                  : edit == Edit::AnswerNo ? "No" : "Yes");
                    std::unique_ptr<Editor> p;
                    std::unique_ptr<FliEditor> f;
                    AppState* state = nullptr;
                    QMainWindow* window = nullptr;
                    QAction* exit = nullptr;
                    std::string otherFile;
                    QString name;
                    if (pix) {
                        p = std::make_unique<Editor>();
                        state = &p->state;
                        window = p->window.get();
                        exit = p->window->menus().exitAction;
                        name = "EDIT.PIX";
                        p->write("EDIT.PIX", NumberedFrames(3));
                        otherFile = p->dir.path() + "/OTHER.FLI";
                        WriteAll(otherFile, FliTestFile(2, 8, 6));
                        QVERIFY2(LoadThroughDialog(*p, name), qPrintable(what));
                        QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
                        if (edit != Edit::None) PaintCorner(*p, 200, true);
                    } else {
                        f = std::make_unique<FliEditor>();
                        state = &f->state;
                        window = f->window.get();
                        exit = f->window->menus().exitAction;
                        name = "EDIT.FLI";
                        f->writeAnimation("EDIT.FLI", 4, 8, 6);
                        otherFile = f->dir.path() + "/OTHER.PIX";
                        WriteAll(otherFile, ComposePixFile(NumberedFrames(2)));
                        QVERIFY2(LoadFli(*f, name), qPrintable(what));
                        QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
                        if (edit != Edit::None) f->click("cmd_FrameArrange2");  // Delete the frame
                    }
                    const bool unsaved = edit != Edit::None;
                    QVERIFY2(qobject_cast<PixEdWindow*>(window) ? static_cast<PixEdWindow*>(window)->hasUnsavedEdits() == unsaved
                                                                : static_cast<FliEdWindow*>(window)->hasUnsavedEdits() == unsaved,
                             qPrintable(what));
                    Navigator nav(*state);
                    {
                        Answerer answer(edit == Edit::AnswerYes ? QMessageBox::Yes : QMessageBox::No);
                        Leave(window, exit, way, pix ? "Fli Edit" : "Pix Edit", otherFile);
                        QTest::qWait(100);  // a drop is taken from the event loop
                        QCOMPARE(answer.texts.size(), unsaved ? 1 : 0);
                        if (unsaved) {
                            QCOMPARE(answer.texts[0], "Changes to " + name + " are not saved. Leave and lose them?");
                            QCOMPARE(answer.defaults[0], QMessageBox::No);
                        }
                    }
                    const bool left = edit != Edit::AnswerNo;
                    QVERIFY2(window->isVisible() == !left, qPrintable(what));
                    if (way == Way::GoTo || way == Way::Drop) {
                        QMainWindow* now = nav.current();
                        QVERIFY2((now != nullptr) == left, qPrintable(what));
                        if (now) QVERIFY2(pix ? qobject_cast<FliEdWindow*>(now) != nullptr : qobject_cast<PixEdWindow*>(now) != nullptr,
                                          qPrintable(what));
                    }
                    if (way == Way::Drop && left) {  // the file opens in its own editor
                        QVERIFY2(QTest::qWaitFor([&] {
                                     return pix ? state->Fli.FliFrameCount == 2 : state->Pix.PixFrameCount == 2;
                                 }),
                                 qPrintable(what));
                        QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
                    }
                    if (!left) {  // the edit is still there, unsaved
                        if (pix) QCOMPARE(p->window->displayCopy().pixelIndex(0, 0), 200);
                        else QCOMPARE(f->state.Fli.FliFrameCount, 3);
                    }
                    delete nav.current();
                }
    }
};

QTEST_MAIN(LeaveTest)
#include "leave_test.moc"
