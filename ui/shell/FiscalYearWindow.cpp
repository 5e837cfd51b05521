#include "shell/FiscalYearWindow.h"
#include "shell/Placement.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

FiscalYearWindow::FiscalYearWindow(QMdiArea* area, const QString& section)
    : ChildWindow(area, section, Placement::SystemPositionAndSize) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("HeaderPanel"));
    strip->setFixedHeight(25);
    strip->setStyleSheet(QStringLiteral("#HeaderPanel { background: #1f2a44; }"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 0, 8, 0);
    header_ = new QLabel(strip);
    QFont titleFont(QStringLiteral("Arial Black"));
    titleFont.setPointSize(16);
    titleFont.setItalic(true);
    titleFont.setBold(true);
    header_->setFont(titleFont);
    header_->setStyleSheet(QStringLiteral("color: white;"));
    stripLayout->addWidget(header_);
    layout->addWidget(strip);

    grid_ = new QTableView(this);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    layout->addWidget(grid_, 1);

    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("TotalsLabel"));
    totals_->setContentsMargins(4, 2, 4, 2);
    totals_->setWordWrap(true);
    layout->addWidget(totals_);

    status_ = new QLabel(this);
    status_->setFixedHeight(22);
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(status_);

    setMinimumSize(scaled(this, 481), scaled(this, 340));
}
