#include "shell/InformationWindow.h"

#include "shell/GuiPrompter.h"
#include "shell/MainWindow.h"
#include "shell/RtfReader.h"

#include <QCheckBox>
#include <QDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

InformationWindow::InformationWindow(MainWindow& main, const QString& folder)
    : ChildWindow(main.MDIClient(), QStringLiteral("WhatsNewForm"), Placement::SystemPosition) {
    setObjectName(QStringLiteral("WhatsNewForm"));
    setWindowTitle(QStringLiteral("Kormelan Informatie"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    text_ = new QTextEdit(this);
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(text_, 1);
    auto* bottom = new QFrame(this);
    bottom->setFrameShape(QFrame::StyledPanel);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 4);
    check_ = new QCheckBox(QStringLiteral("Dit venster weergeven bij opstarten"), bottom);
    check_->setChecked(main.showWhatsNewAtStartup());
    bottomLayout->addWidget(check_);
    layout->addWidget(bottom);
    connect(check_, &QCheckBox::toggled, this,
            [&main](bool on) { main.setShowWhatsNewAtStartup(on); });

    runGuarded(main.prompter(), [&] {
        auto document = RtfReader::readFile(QDir(folder).filePath(kFileName));
        text_->setDocument(document.release());
        text_->document()->setParent(text_);
    });
}
