#pragma once

#include <QStackedWidget>
#include <functional>

// The kind of page change under way: the wizard checks a page only when moving forward.
enum TWPDirection { wpdBack, wpdForward };

// The page container of the wizards: pages in order, one shown at a time, no tabs. A hidden
// page keeps its index (wizards number their pages including hidden ones) and is passed by
// when moving between pages.
class WizardPageControl : public QStackedWidget {
    Q_OBJECT
public:
    explicit WizardPageControl(QWidget* parent = nullptr);

    int pageCount() const { return count(); }
    QWidget* page(int index) const { return widget(index); }
    int activePageIndex() const { return currentIndex(); }
    QWidget* activePage() const { return currentWidget(); }
    // Shows a page without asking onChanging or signalling changed() (the wizard's start).
    void setActivePageIndex(int index);

    bool isPageVisible(int index) const;
    void setPageVisible(int index, bool visible);

    // The nearest visible page after (forward) or before the given index; -1 when none.
    // From -1 forward gives the first visible page.
    int findNextPage(int from, bool forward) const;

    // Moves to the nearest visible page in that direction when onChanging allows it and
    // signals changed(); true when the page changed. What onChanging throws is passed on and
    // the page stays.
    bool selectNextPage(bool forward);

    TWPDirection direction() const { return direction_; }
    void setDirection(TWPDirection direction) { direction_ = direction; }

    // Asked before selectNextPage changes the page; false keeps the active page.
    std::function<bool()> onChanging;

signals:
    // The active page changed through selectNextPage.
    void changed();
    // A page was shown or hidden (which page is the first or last may have changed).
    void pageVisibilityChanged();

private:
    TWPDirection direction_ = wpdBack;
};
