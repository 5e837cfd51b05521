#pragma once

#include "forms/ReportForm.h"

// The balance sheet of a medium-sized company, also the consolidated one: fixed assets by
// group with subtotals, stocks, receivables, securities and cash; equity by group or the group
// equity; debts by group; each side's total at the foot of its page.
class MediumBalanceSheet : public ReportForm {
public:
    explicit MediumBalanceSheet(Database& db);

    Query& BedrijfQR;
    Query& DebetRekeningPerGroepQR;
    Query& VoorradenQR;
    Query& VorderingenQR;
    Query& RestActivaQR;
    Query& EVNormaalQR;
    Query& EVGeconsolideerdQR;
    Query& CreditRekeningPerGroepQR;

    // Running totals of the printed group subtotals, per column.
    qint32 VasteActivaTotaal[2] = {0, 0};
    qint32 EigenVermogenTotaal[2] = {0, 0};
    qint32 VreemdVermogenTotaal[2] = {0, 0};

protected:
    void afterOpen() override;

private:
    rpt::SubDetail* evNormaal_ = nullptr;
    rpt::SubDetail* evGeconsolideerd_ = nullptr;
};
