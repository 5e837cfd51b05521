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
    Query& GroepsvermogenQR;
    Query& CreditRekeningPerGroepQR;

protected:
    void afterOpen() override;

private:
    rpt::SubDetail* evNormaal_ = nullptr;
    rpt::SubDetail* evGeconsolideerd_ = nullptr;
    rpt::SubDetail* groepsvermogen_ = nullptr;
};
