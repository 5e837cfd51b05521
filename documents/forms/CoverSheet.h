#pragma once

#include "forms/ReportForm.h"

// The cover sheet of the filing: one page with the year, the company, its seat and register
// number, the adoption by the shareholders' meeting and the directors' signature lines.
class CoverSheet : public ReportForm {
public:
    explicit CoverSheet(Database& db);

    Query& VoorbladQR;
    Query& DirecteurQR;
};
