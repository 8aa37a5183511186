/*
 * Builds the About dialog in its constructor alone: a frameless black box stacking the title
 * picture, a grey rule, centred caption lines and an Exit button that accepts it, then fixes its
 * size and centres it on screen.
 */
#include "shell/ui/about_window.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/editor_menus.h"
#include "shell/ui/services.h"
#include "shell/ui/title_art.h"

namespace pw {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("AboutWindow");
    // The object name limits the black background to this dialog, while the label colour reaches
    // every label inside it.
    setStyleSheet("QDialog#AboutWindow { background: black; } QLabel { color: #c8c8c8; }");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 14);
    lay->addWidget(new TitleArt(this));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet("color: #808080; background: #808080;");
    rule->setFixedHeight(2);
    lay->addWidget(rule);
    for (const QString& line :
         {QStringLiteral("Pitwright: made by the Pitwright crew for the drivers of Roadwrath"),
          QStringLiteral("Copyright (c) 2026 the Pitwright authors. All rights reserved."),
          QString::fromLatin1(kProductAddress), QStringLiteral("Support: support@pitwright.example.org")}) {
        auto* l = new QLabel(line, this);
        l->setAlignment(Qt::AlignCenter);
        lay->addWidget(l);
    }
    cmd_OK = new QPushButton("Exit", this);
    cmd_OK->setDefault(true);
    cmd_OK->setMinimumWidth(100);
    lay->addWidget(cmd_OK, 0, Qt::AlignHCenter);
    connect(cmd_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Fixed at the size the finished layout asks for, so the frameless box cannot be resized.
    setFixedSize(sizeHint());
    CentreOnScreen(this);
}

}  // namespace pw
