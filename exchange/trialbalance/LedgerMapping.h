#pragma once

#include "trialbalance/TrialBalance.h"

#include <QHash>
#include <QString>
#include <vector>

class Database;

// A line of the chart a company-year's figures are entered on.
struct ChartLine {
    int number = 0;
    QString caption;  // Omschrijving
    QString group;    // Groepsnaam
    QString type;     // "Balans" or "Resultatenrekening"
    QString side;     // Zijde of a balance line ("Debet", "Credit"), Categorie of a profit-and-loss line ("Baten", "Lasten")
    bool isBalance() const { return type == u"Balans"; }
    // +1 where a debit amount counts up (assets, costs), -1 where a credit amount does.
    int sign() const { return side == u"Debet" || side == u"Lasten" ? 1 : -1; }
    // "Liquide middelen" or, where a caption appears in two groups, "Overige schulden ... (Kortlopende schulden)".
    QString label() const;
};

// Where the chart line of a ledger account came from: stored for the company, the standard
// ledger code in the file (both applied without asking), or the ledger numbering habit (a
// suggestion the user confirms).
enum class MappingSource { None, Stored, Rgs, Number };

struct AccountMapping {
    int line = 0;
    MappingSource source = MappingSource::None;
    // A line taken without asking the user.
    bool settled() const { return line != 0 && source != MappingSource::Number; }
};

// The mapping of a client's ledger accounts onto the chart lines of one company-year: the
// chart lines the company-year has (those of its size class and law version, as the figures
// are generated), the mapping stored for the company, and suggestions for the rest.
class LedgerMapping {
public:
    LedgerMapping(Database& db, int company, int year);

    int company() const { return company_; }
    int year() const { return year_; }
    // In print order: the balance lines, then the profit-and-loss lines.
    const std::vector<ChartLine>& chart() const { return chart_; }
    const ChartLine* line(int number) const;

    // The stored line of the account when this chart holds it, else the line its standard
    // code names, else the suggestion its number gives, else none.
    AccountMapping mappingFor(const LedgerAccount& account) const;
    // The equity line the year's result is added to: "Onverdeelde winst", else "Groepsvermogen".
    int resultLine() const;

    // Remembers account -> chart line for the company in this chart (other charts' rows of the
    // account stay); in the caller's transaction when one runs.
    void store(Database& db, const std::vector<std::pair<const LedgerAccount*, int>>& lines) const;

private:
    int rgsLine(const QString& code) const;
    int numberLine(const LedgerAccount& account) const;
    int findLine(const QString& type, const QString& group, const QString& caption,
                 const QString& smallCaption) const;

    int company_, year_;
    std::vector<ChartLine> chart_;
    QHash<QString, int> stored_;
};
