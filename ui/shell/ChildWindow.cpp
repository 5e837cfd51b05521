#include "shell/ChildWindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

ChildWindow::ChildWindow(QMdiArea* area, const QString& section, Placement placement)
    : QWidget(nullptr), PersistentWindow(this, section, placement), area_(area) {
    setAttribute(Qt::WA_DeleteOnClose);
}

QMdiSubWindow* ChildWindow::subWindow() const {
    return sub_;
}

QWidget* ChildWindow::frame() const {
    return sub_ ? static_cast<QWidget*>(sub_) : const_cast<ChildWindow*>(this);
}

void ChildWindow::showChild() {
    if (!sub_) {
        const QSize designed = size();
        sub_ = area_->addSubWindow(this);
        // The frame takes the window's designed size (plus its borders) until settings say else.
        sub_->resize(designed + (sub_->size() - sub_->contentsRect().size()));
        sub_->setAttribute(Qt::WA_DeleteOnClose);
        sub_->setWindowIcon(windowIcon());
        connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (w == sub_)
                emit activated();
        });
        restoreSettings();
    }
    sub_->show();
    area_->setActiveSubWindow(sub_);
}

bool ChildWindow::closeChild() {
    return frame()->close();
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    persist();
    QWidget::closeEvent(event);
}
