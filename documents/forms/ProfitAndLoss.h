#pragma once

#include "forms/ReportForm.h"

// The profit-and-loss account of a medium-sized company, from the gross margin down to the
// net result, for the year and the prior year. The intermediate results are computed here.
class ProfitAndLoss : public ReportForm {
public:
    explicit ProfitAndLoss(Database& db);

    Query& BedrijfQR;
    Query& BrutoMargeQR;
    Query& BedrijfslastenQR;
    Query& FinancieleBatenQR;
    Query& FinancieleLastenQR;
    Query& BelastingenGewoonQR;
    Query& BuitengewoneBatenQR;
    Query& BuitengewoneLastenQR;
    Query& AandeelQR;
    Query& DeelnemingenQR; // the result of participations after taxes (law from 2016)

    // The computed lines of one column: financial result, ordinary result before and after
    // taxes, extraordinary result, running result.
    struct Results {
        qint64 brutoMarge = 0, bedrijfslasten = 0, bedrijfsresultaat = 0;
        qint64 F = 0, V = 0, N = 0, B = 0, R = 0, netto = 0;
    };
    // Worked out from the figures of a column (0 the year, 1 the prior year) whenever a line
    // prints, so no result depends on what printed before it.
    Results results(int column) const;

protected:
    void afterOpen() override;
};
