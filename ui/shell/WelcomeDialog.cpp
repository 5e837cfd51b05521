#include "shell/WelcomeDialog.h"
#include "shell/Placement.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

WelcomeDialog::WelcomeDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("WelcomeDlg"));
    setWindowTitle(QStringLiteral("Welkom"));
    setModal(true);
    setFixedSize(385, 235);

    // Heading strip: white like the page of a set-up wizard.
    auto* heading = new QFrame;
    heading->setObjectName(QStringLiteral("HeadingPanel"));
    heading->setAutoFillBackground(true);
    QPalette strip = heading->palette();
    strip.setColor(QPalette::Window, Qt::white);
    strip.setColor(QPalette::WindowText, Qt::black);
    heading->setPalette(strip);
    heading->setFrameStyle(QFrame::NoFrame);

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("PictureImage"));
    picture->setPixmap(QIcon(QStringLiteral(":/icons/kormelan.svg")).pixmap(40, 40));
    TitleLabel = new QLabel(QStringLiteral("Welkom bij Valdor Kormelan 2015++"));
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont = TitleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    TitleLabel->setFont(titleFont);
    auto* headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(12, 8, 12, 8);
    headingLayout->setSpacing(12);
    headingLayout->addWidget(picture);
    headingLayout->addWidget(TitleLabel, 1);

    auto* line = new QFrame;
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    IntroLabel = new QLabel(QStringLiteral(
        "Dit is de eerste keer dat u Kormelan 2015++ draait. In het venster dat hierna "
        "verschijnt, moet u de basisgegevens van uw organisatie invullen. Deze gegevens zijn "
        "noodzakelijk om met Kormelan 2015++ te kunnen werken."));
    IntroLabel->setObjectName(QStringLiteral("IntroLabel"));
    IntroLabel->setWordWrap(true);
    WishLabel = new QLabel(QStringLiteral("We wensen u veel succes met Kormelan 2015++!!!"));
    WishLabel->setObjectName(QStringLiteral("WishLabel"));
    WishLabel->setWordWrap(true);

    NextBtn = new QPushButton(QStringLiteral("Volgende >"));
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setDefault(true);
    connect(NextBtn, &QPushButton::clicked, this, &WelcomeDialog::next);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 10);
    body->setSpacing(10);
    body->addWidget(IntroLabel);
    body->addWidget(WishLabel);
    body->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NextBtn);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addWidget(line);
    layout->addLayout(body, 1);
}

void WelcomeDialog::next() {
    accept();
}

void WelcomeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!centred_) {
        centred_ = true;
        centreOnScreen(this);
    }
}
