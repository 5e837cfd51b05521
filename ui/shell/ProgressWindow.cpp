#include "shell/ProgressWindow.h"
#include "shell/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    message_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    layout->addWidget(message_);
    layout->addWidget(bar_);
    setFixedSize(247, 58 + 8);
}

void ProgressWindow::showEvent(QShowEvent* event) {
    // Every showing starts at the beginning.
    bar_->setValue(bar_->minimum());
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void ProgressWindow::start(const QString& caption, const QString& message, int maximum) {
    setWindowTitle(caption);
    message_->setText(message);
    bar_->setMaximum(maximum);
    show();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::step() {
    bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
    bar_->repaint();
}

void ProgressWindow::stepWith(const QString& message) {
    message_->setText(message);
    message_->repaint();
    step();
}

void ProgressWindow::finish() {
    hide();
}

void ProgressWindow::busy(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
