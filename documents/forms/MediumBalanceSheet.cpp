#include "forms/MediumBalanceSheet.h"

#include "forms/BalanceSheetQueries.h"

namespace {

const QStringList kGroupedColumns = {QStringLiteral("Rekening.\"Groepsnaam\""),
                                     QStringLiteral("Rekening.\"Omschrijving\"")};
const QStringList kColumns = {QStringLiteral("Rekening.\"Omschrijving\"")};
const QString kMiddelgrootGeconsolideerd = QStringLiteral("Middelgrote onderneming geconsolideerd");

} // namespace

MediumBalanceSheet::MediumBalanceSheet(Database& db)
    : ReportForm(db, QStringLiteral("TQRBalansMiddelgroot"), QStringLiteral("Balans")),
      BedrijfQR(setMasterQuery(QStringLiteral("BedrijfQR"), BalansSql::bedrijfQR())),
      DebetRekeningPerGroepQR(
          addQuery(QStringLiteral("DebetRekeningPerGroepQR"),
                   BalansSql::lines(kGroupedColumns,
                                    QStringLiteral("Rekening.\"Categorie\" = 'Vaste activa' "
                                                   "AND Rekening.\"Groepsnaam\" IS NOT NULL")))),
      VoorradenQR(addQuery(
          QStringLiteral("VoorradenQR"),
          BalansSql::lines(kColumns, QStringLiteral("Rekening.\"Omschrijving\" = 'Voorraden'")))),
      VorderingenQR(addQuery(
          QStringLiteral("VorderingenQR"),
          BalansSql::lines(kColumns, QStringLiteral("Rekening.\"Groepsnaam\" = 'Vorderingen'")))),
      RestActivaQR(
          addQuery(QStringLiteral("RestActivaQR"),
                   BalansSql::lines(kColumns, QStringLiteral("Rekening.\"Omschrijving\" IN "
                                                             "('Effecten', 'Liquide middelen')")))),
      EVNormaalQR(
          addQuery(QStringLiteral("EVNormaalQR"),
                   BalansSql::lines(kGroupedColumns,
                                    QStringLiteral("Rekening.\"Groepsnaam\" = 'Eigen vermogen'")))),
      EVGeconsolideerdQR(addQuery(
          QStringLiteral("EVGeconsolideerdQR"),
          BalansSql::lines(kGroupedColumns,
                           QStringLiteral("Rekening.\"Omschrijving\" = 'Groepsvermogen'")))),
      CreditRekeningPerGroepQR(addQuery(
          QStringLiteral("CreditRekeningPerGroepQR"),
          BalansSql::lines(kGroupedColumns,
                           QStringLiteral("Rekening.\"Groepsnaam\" IS NOT NULL AND "
                                          "Rekening.\"Categorie\" = 'Vreemd vermogen'")))) {
    using Rule = Printable::RuleStyle;
    setTitlePattern(KormelanDocuments::kBalansTitle);
    addCompanyHeading(QStringLiteral("BedrijfQR"));
    addTitle().label(0, 0, QStringLiteral("(na verwerken resultaatbestemming)")).at(6);
    titleBand().height(16);

    auto heading = [](Band& band, const QString& text, qreal space) {
        band.label(0, 0, text).bold().at(space);
        band.height(kLineHeight + space + 1);
    };
    // Grouped on Groepsnaam: heading, indented lines, a subtotal under each group.
    auto grouped = [&](const QString& name, Query& query) -> rpt::SubDetail& {
        auto& sub = addSubDetail(query, name);
        auto& group = sub.group(name + QStringLiteral(".Groepsnaam"));
        group.header.expr(0, 0, name + QStringLiteral(".Groepsnaam")).bold().at(2);
        group.header.height(kLineHeight + 2.5);
        addLineBand(sub, name, QStringLiteral("Omschrijving"), kIndent, false);
        auto [current, prior] =
            addTotal(group.footer, {}, QStringLiteral("SUM(%1.Saldo)").arg(name),
                     QStringLiteral("SUM(%1.Saldo_1)").arg(name), std::nullopt);
        current->resetAfterPrint();
        prior->resetAfterPrint();
        return sub;
    };
    // A side's total sits at the foot of the page and prints only when it is not 0.
    auto sideTotal = [&](const QString& label, const Amount& amount) {
        Band& band = addBand();
        addTotal(band, label, amount, Rule::Double);
        band.alignToBottom = true;
        band.beforePrint = [amount] { return amount(0) != 0 || amount(1) != 0; };
    };

    addSideHeading(QStringLiteral("A c t i v a"),
                {&DebetRekeningPerGroepQR, &VoorradenQR, &VorderingenQR, &RestActivaQR}, 0);
    auto& vast = grouped(QStringLiteral("DebetRekeningPerGroepQR"), DebetRekeningPerGroepQR);
    heading(vast.header(), QStringLiteral("VASTE ACTIVA"), 1);

    Band& vlottend = addBand();
    heading(vlottend, QStringLiteral("VLOTTENDE ACTIVA"), 3);
    vlottend.beforePrint = anyRows({&VoorradenQR, &VorderingenQR, &RestActivaQR});

    auto& voorraden = addSubDetail(VoorradenQR, QStringLiteral("VoorradenQR"));
    addLineBand(voorraden, QStringLiteral("VoorradenQR"), QStringLiteral("Omschrijving"), 0, true);

    auto& vorderingen = addSubDetail(VorderingenQR, QStringLiteral("VorderingenQR"));
    heading(vorderingen.header(), QStringLiteral("Vorderingen"), 1);
    addLineBand(vorderingen, QStringLiteral("VorderingenQR"), QStringLiteral("Omschrijving"), kIndent, false);
    addTotal(vorderingen.footer(), {}, QStringLiteral("SUM(VorderingenQR.Saldo)"),
             QStringLiteral("SUM(VorderingenQR.Saldo_1)"), std::nullopt);
    vorderingen.footer().height(kLineHeight + 3);

    auto& rest = addSubDetail(RestActivaQR, QStringLiteral("RestActivaQR"));
    addLineBand(rest, QStringLiteral("RestActivaQR"), QStringLiteral("Omschrijving"), 0, true);

    sideTotal(QStringLiteral("Totaal activa"),
              linesTotal({&vast, &voorraden, &vorderingen, &rest}));

    addSideHeading(QStringLiteral("P a s s i v a"),
                {&EVNormaalQR, &EVGeconsolideerdQR, &CreditRekeningPerGroepQR}, 20);
    evNormaal_ = &grouped(QStringLiteral("EVNormaalQR"), EVNormaalQR);
    evGeconsolideerd_ = &addSubDetail(EVGeconsolideerdQR, QStringLiteral("EVGeconsolideerdQR"));
    addLineBand(*evGeconsolideerd_, QStringLiteral("EVGeconsolideerdQR"), QStringLiteral("Omschrijving"), 0, true);
    auto& credit = grouped(QStringLiteral("CreditRekeningPerGroepQR"), CreditRekeningPerGroepQR);

    // Equity by group or the group equity, whichever afterOpen() left switched on.
    sideTotal(QStringLiteral("Totaal passiva"),
              linesTotal({evGeconsolideerd_, evNormaal_, &credit}));
}

void MediumBalanceSheet::afterOpen() {
    // Equity by group, or the group equity of a consolidated medium-sized company: never both.
    const bool consolidated =
        !BedrijfQR.isEmpty() &&
        BedrijfQR.fieldByName(QStringLiteral("Omvang")).asString() == kMiddelgrootGeconsolideerd;
    evNormaal_->enabled = !consolidated;
    evGeconsolideerd_->enabled = consolidated;
}
