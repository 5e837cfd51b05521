#pragma once

#include <QHash>
#include <QList>

// Where each line of the chart for fiscal years up to 2015 goes in the chart from 2016. Every
// old line goes to exactly one new line, so no amount is counted twice: a line the new chart
// splits goes to the part its old caption named first, lines the new chart merges add up, and
// the extraordinary items (gone from the profit-and-loss account) join the ordinary line of
// the same kind, so the result stays what was entered.
namespace ChartMapping {

// Old line number to new line number.
const QHash<int, int>& newLineOf();
// The old lines whose amounts a new line takes, in ascending order; empty for a new line
// without a predecessor.
QList<int> oldLinesOf(int newLine);

} // namespace ChartMapping
