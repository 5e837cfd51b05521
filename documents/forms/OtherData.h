#pragma once

#include "forms/ReportForm.h"

// The other data of the filing: the accountant's statement (or why there is none) and, each
// when it applies, the articles on the appropriation of the result, the proposal for it and
// the events after the balance sheet date, as entered in the other data wizard.
class OtherData : public ReportForm {
public:
    explicit OtherData(Database& db);

    Query& OverigQR;
};
