#include "shell/WizardPageControl.h"

namespace {
// Kept on the page itself so that the flag follows the page, whatever its index.
const char* const kHiddenProperty = "kormelanWizardPageHidden";
} // namespace

WizardPageControl::WizardPageControl(QWidget* parent) : QStackedWidget(parent) {
    setFrameShape(QFrame::NoFrame);
}

void WizardPageControl::setActivePageIndex(int index) {
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

bool WizardPageControl::isPageVisible(int index) const {
    const QWidget* p = page(index);
    return p && !p->property(kHiddenProperty).toBool();
}

void WizardPageControl::setPageVisible(int index, bool visible) {
    QWidget* p = page(index);
    if (!p || isPageVisible(index) == visible)
        return;
    p->setProperty(kHiddenProperty, !visible);
    emit pageVisibilityChanged();
}

int WizardPageControl::findNextPage(int from, bool forward) const {
    const int step = forward ? 1 : -1;
    for (int i = from + step; i >= 0 && i < count(); i += step)
        if (isPageVisible(i))
            return i;
    return -1;
}

bool WizardPageControl::selectNextPage(bool forward) {
    const int target = findNextPage(currentIndex(), forward);
    if (target < 0)
        return false;
    if (onChanging && !onChanging())
        return false;
    setCurrentIndex(target);
    emit changed();
    return true;
}
