#pragma once

#include "forms/TextBlockDocument.h"

// "Grondslagen van waardering en resultaatbepaling": a paragraph per valuation principle, for
// the balance items the company has and the profit-and-loss principles chosen in its wizard.
// Everything it decides on (the switches, the size class) it reads for its own company-year.
class ValuationPrinciples : public TextBlockDocument {
public:
    explicit ValuationPrinciples(Database& db);

    Query& GrondslagQR;
    // The balance lines the headings are tested against (positive amounts only).
    Query& BalansQR;
    Query& OmvangQR;

private:
    bool flag(const char* field) const;
    bool notNull(const char* field) const;
};
