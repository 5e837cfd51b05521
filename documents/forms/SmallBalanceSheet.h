#pragma once

#include "forms/ReportForm.h"

// The balance sheet of a small company: assets (fixed, current) and liabilities (equity,
// debts), each side with its total.
class SmallBalanceSheet : public ReportForm {
public:
    explicit SmallBalanceSheet(Database& db);

    Query& BedrijfQR;
    Query& VasteActivaQR;
    Query& VlottendeActivaQR;
    Query& EigenVermogenQR;
    Query& VreemdVermogenQR;
};
