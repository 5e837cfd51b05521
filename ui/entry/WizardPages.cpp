#include "entry/WizardPages.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel* wizardText(const QString& text, bool bold) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QWidget* wizardTextPage(const QStringList& paragraphs) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (const QString& text : paragraphs)
        layout->addWidget(wizardText(text));
    layout->addStretch();
    return page;
}
