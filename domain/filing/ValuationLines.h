#pragma once

// The balance lines of a company-year that the valuation principles go by: a line counts when
// it is positive in the year or the prior year, or 0 and marked pro memorie; lines with only
// negative amounts do not. Both the valuation principles wizard and its document use it.

#include <QString>

namespace ValuationLines {

// SELECT Groep, Rekening, Saldo, Saldo_1, PM, keyed by :Bedrijfsnummer and :Boekjaar.
QString sql();

} // namespace ValuationLines
