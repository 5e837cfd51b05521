#include "shell/GuiPrompter.h"

#include "Product.h"

#include <QApplication>
#include <QMessageBox>

QWidget* GuiPrompter::parentWidget() const {
    if (parent_)
        return parent_;
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

bool GuiPrompter::ask(const QString& question) {
    return QMessageBox::question(parentWidget(), Product::kTitle, question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void GuiPrompter::error(const QString& text) {
    QMessageBox::critical(parentWidget(), Product::kTitle, text);
}

void GuiPrompter::warning(const QString& text) {
    QMessageBox::warning(parentWidget(), Product::kTitle, text);
}

void GuiPrompter::info(const QString& text) {
    QMessageBox::information(parentWidget(), Product::kTitle, text);
}

GuiPrompter& GuiPrompter::instance() {
    static GuiPrompter prompter;
    return prompter;
}
