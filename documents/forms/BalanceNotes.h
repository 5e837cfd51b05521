#pragma once

// Toelichting op de (geconsolideerde) balans: the figures and texts of the notes wizard beside
// the balance lines and company data, in the variant of the company's size class.

#include "forms/ReportForm.h"

class BalanceNotes : public ReportForm {
public:
    enum class Variant { Klein, KleinGC, Middelgroot, MiddelgrootGC };

    BalanceNotes(Database& db, Variant variant);

    Query& ToebalQR;
    Query& BalansQR;

protected:
    void afterOpen() override;

private:
    bool small() const { return variant_ == Variant::Klein || variant_ == Variant::KleinGC; }
    bool consolidated() const {
        return variant_ == Variant::KleinGC || variant_ == Variant::MiddelgrootGC;
    }
    // Whether any of the notes fields holds a value.
    std::function<bool()> anyFilled(const QStringList& fields) const;
    qint64 fieldsTotal(const QStringList& fields) const;
    // A bold section heading at the top of a new band (tagged: it must name figures of the
    // balance lines) with the section's own condition; returns the band.
    Band& addSection(const QString& heading, bool tagged, std::function<bool()> own);
    // The year columns above the amounts, from the given top.
    qreal addColumns(Band& band, qreal top);
    // A text with placeholders, wrapped over the page width, as a band of its own.
    Band& addSentence(const QStringList& lines, std::function<bool()> own, qreal indent = 0);

    void addIntangibleAssets();
    void addReceivables();
    void addEquity();
    void addRetainedProfit();
    void addProvisions();
    void addLongTermDebts();
    void addOtherNotes();
    void addEmployees();
    void addConsolidated();
    void addParticipations();
    // A table of companies: name with legal form, place, share of the capital.
    rpt::SubDetail& addCompanyTable(Query& query, const QString& name, const QString& heading);

    Variant variant_;
    Query* HerwResQR = nullptr;
    Query* EVVerloopQR = nullptr;
    Query* SchuldenQR = nullptr;
    Query* ZekerhedenQR = nullptr;
    Query* OverigQR = nullptr;
    Query* DochtersQR = nullptr;
    Query* IntegraalQR = nullptr;
    Query* ProportioneelQR = nullptr;
    // Sub-details that print only when a heading test passes.
    std::vector<std::pair<rpt::SubDetail*, QString>> headed_;
};
