#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal window as soon as it is up. Polls, since a dialog may open only after
// some work; gives up after `tries` polls so an unanswered dialog fails through the test timeout.
inline void whenModal(std::function<void(QWidget*)> act, int tries = 500) {
    QTimer::singleShot(10, [act, tries] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) act(w);
        else if (tries > 0) whenModal(act, tries - 1);
    });
}

// Answers the next message box with `button`, remembering its title, text and icon.
struct MessageSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool seen = false;
};
inline void answerMessage(MessageSeen* seen, QMessageBox::StandardButton button) {
    whenModal([seen, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->defaultButton = box->standardButton(box->defaultButton());
        seen->seen = true;
        box->button(button)->click();
    });
}
