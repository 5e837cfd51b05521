#pragma once

#include "shell/ChildWindow.h"

class QLabel;
class QTableView;
class QFrame;

// The frame of the per-fiscal-year entry windows: a dark header strip with the title of the
// current line, a grid, and a status strip at the bottom.
class FiscalYearWindow : public ChildWindow {
    Q_OBJECT
public:
    FiscalYearWindow(QMdiArea* area, const QString& section);

    QLabel* HeaderLabel() const { return header_; }
    QTableView* Grid() const { return grid_; }
    QLabel* StatusLabel() const { return status_; }
    QLabel* TotalsLabel() const { return totals_; }

private:
    QLabel* header_;
    QTableView* grid_;
    QLabel* totals_;
    QLabel* status_;
};
