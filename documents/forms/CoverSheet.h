#pragma once

#include "forms/ReportForm.h"

// The cover sheet of the filing: one page with the year, the company, its seat and register
// number, the adoption by the shareholders' meeting and the directors' signature lines.
class TQRVoorblad : public TKormelanReport {
public:
    explicit TQRVoorblad(Database& db);

    Query& VoorbladQR;
    Query& DirecteurQR;
};
