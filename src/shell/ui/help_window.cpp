/*
 * Shows the program's read-me as read-only monospace text in a dialog whose single OK button
 * accepts it. The file is read whole while the wait cursor shows, decoded as UTF-8 with CRLF line
 * ends turned into LF. Any failed read replaces the text with an error message.
 */
#include "shell/ui/help_window.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/file_io.h"
#include "shell/ui/services.h"

namespace pw {

HelpWindow::HelpWindow(const QString& readmePath, QWidget* parent) : QDialog(parent) {
    // The title bar gets a title only, with no close or other buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle("ReadMe.txt");
    resize(640, 520);
    auto* lay = new QVBoxLayout(this);
    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setStyleSheet("QPlainTextEdit { background: #c0c0c0; color: black; }");
    QFont mono("DejaVu Sans Mono");
    mono.setStyleHint(QFont::Monospace);
    Text1->setFont(mono);
    lay->addWidget(Text1);
    Command1 = new QPushButton("OK", this);
    Command1->setDefault(true);
    lay->addWidget(Command1, 0, Qt::AlignHCenter);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    CentreOnScreen(this);

    bool failed = false;
    QString text;
    {
        // The wait cursor lasts only for this block, so it is gone before the dialog appears.
        WaitCursor busy;
        // A read-me is a few pages; a huge file there is not ours.
        const ReadResult read = ReadWholeFile(readmePath.toStdString(), 8 * 1024 * 1024);
        failed = !read.ok();
        // CRLF becomes a single line feed so the text shows no stray carriage returns.
        if (!failed)
            text = QString::fromUtf8(reinterpret_cast<const char*>(read.value().data()), static_cast<qsizetype>(read.value().size()))
                       .replace("\r\n", "\n");
    }
    Text1->setPlainText(failed ? "Error loading ReadMe.txt file.\nThis file may have been deleted." : text);
}

}  // namespace pw
