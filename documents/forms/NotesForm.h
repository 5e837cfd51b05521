#pragma once

// What the notes documents share: a notes master query searched with its figures lines by the
// heading test, bold section headings, sentences with placeholders, the tables of
// participations and consolidated companies, and the employees of the consolidated companies.

#include "forms/ReportForm.h"

#include <utility>
#include <vector>

class NotesForm : public ReportForm {
protected:
    NotesForm(Database& db, const QString& className, const QString& designTitle,
              const QString& master, const QString& masterSql, const QString& linesName,
              const QString& linesSql);

    void afterOpen() override;

    // The participations not consolidated with at least 20 % of the capital (DochtersQR).
    Query& addDochtersQuery();
    // The companies consolidated in the company by the kind ("INTEGRAAL", "PROPORTIONEEL"),
    // with their employees of both years.
    Query& addConsolidatedQuery(const QString& name, const QString& soort);
    // The head of the group and its chamber's place (Plaats_1).
    Query& addMoederQuery(const QString& name);

    // Whether any of the notes fields holds a value.
    std::function<bool()> anyFilled(const QStringList& fields) const;
    // The notes fields added up; empty counts as 0.
    qint64 fieldsTotal(const QStringList& fields) const;
    // A bold section heading at the top of a new band (tagged: it must name figures of the
    // lines) with the section's own condition; returns the band.
    Band& addSection(const QString& heading, bool tagged, std::function<bool()> own);
    // The year columns above the amounts, from the given top; returns the top under them.
    qreal addColumns(Band& band, qreal top);
    // A text with placeholders, wrapped over the page width, as a band of its own.
    Band& addSentence(const QStringList& lines, std::function<bool()> own, qreal indent = 0);
    // "01-01-2015 t/m 31-12-2015" of the year (column 0) or the prior year (1).
    QString periodText(int column);
    // Per consolidation kind with companies: the periods and the employees added up per year.
    void addConsolidatedEmployees(Query& integraal, Query& proportioneel);
    // Per consolidation kind with companies: their table.
    void addConsolidatedTables(Query& integraal, Query& proportioneel);
    // The participations table under its heading, which prints only when there are any.
    void addParticipations(Query& dochters, bool consolidated);
    // A table of companies: name with legal form, place, share of the capital.
    rpt::SubDetail& addCompanyTable(Query& query, const QString& name, const QString& heading);

    static constexpr qreal kSpace = 4; // room above a section heading

    const QString master_;
    Query& notes_;
    Query& lines_;
    // Sub-details that print only when a heading test passes.
    std::vector<std::pair<rpt::SubDetail*, QString>> headed_;
};
