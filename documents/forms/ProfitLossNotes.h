#pragma once

// Toelichting op de (geconsolideerde) resultatenrekening: what the notes wizard stored beside the
// profit-and-loss lines, the company data and the participations.

#include "forms/NotesForm.h"

class ProfitLossNotes : public NotesForm {
public:
    ProfitLossNotes(Database& db, bool consolidated);

    Query& ToeResRekQR;
    Query& ResRekQR;

private:
    // Heading, the two-year lines of the fields that are filled and their total, all under the
    // heading test of the heading.
    void addTwoYearSection(const QString& heading, const QString& intro,
                           const QList<std::pair<QString, QString>>& lines,
                           const QStringList& totalCurrent, const QStringList& totalPrior);
    // The year's and the prior year's period above the amount columns, from the given top.
    qreal addPeriodColumns(Band& band, qreal top);
    // A sentence that prints when the field holds a value (and the heading test, when given,
    // passes).
    Band& addFieldSentence(const QStringList& lines, const QString& field,
                           const QString& heading = {}, qreal indent = 0);
    void addOtherNotes();
    void addRetainedProfit();

    bool consolidated_;
    Query* MoederQR = nullptr;
    Query* DochtersQR = nullptr;
    Query* IntegraalQR = nullptr;
    Query* ProportioneelQR = nullptr;
};
