#pragma once

#include <QString>

// The legal thresholds of the size classes (BW2 art. 396 and 397) that apply to a fiscal year:
// the balance total and the net turnover in euros, and the average number of employees that a
// class stays below. A company is small (medium-sized) when it meets two of the three.
struct SizeCriteria {
    qint64 smallAssets = 0, smallTurnover = 0;
    qint64 mediumAssets = 0, mediumTurnover = 0;
    int smallStaff = 50, mediumStaff = 250;
};

SizeCriteria sizeCriteriaFor(int fiscalYear);

// "€ 4,4 mln.": an amount in millions of euros with a Dutch decimal comma.
QString millionsText(qint64 euros);
