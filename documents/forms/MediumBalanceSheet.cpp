#include "forms/MediumBalanceSheet.h"

#include "forms/BalanceSheetQueries.h"

namespace {

const QString kGroupedColumns =
    QStringLiteral("Rekening.\"Groepsnaam\", Rekening.\"Omschrijving\",");
const QString kColumns = QStringLiteral("Rekening.\"Omschrijving\",");
const QString kMiddelgrootGeconsolideerd = QStringLiteral("Middelgrote onderneming geconsolideerd");

// The running totals reach the side totals' expressions as report constants.
const QString kVasteActiva = QStringLiteral("VASTEACTIVATOTAAL");
const QString kEigenVermogen = QStringLiteral("EIGENVERMOGENTOTAAL");
const QString kVreemdVermogen = QStringLiteral("VREEMDVERMOGENTOTAAL");

QString column(const QString& name, int year) {
    return year == 0 ? name : name + QStringLiteral("_1");
}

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
    for (const QString& total : {kVasteActiva, kEigenVermogen, kVreemdVermogen})
        for (int year : {0, 1})
            setConstant(column(total, year), rpt::Value::integer(0));
    addCompanyHeading(QStringLiteral("BedrijfQR"));
    addTitle().label(0, 0, QStringLiteral("(na verwerken resultaatbestemming)")).at(6);
    titleBand().height(16);
    // Every printing starts from 0, also when a side's total (0) did not print last time.
    titleBand().beforePrint = [this] {
        for (qint32* total : {VasteActivaTotaal, EigenVermogenTotaal, VreemdVermogenTotaal})
            total[0] = total[1] = 0;
        return true;
    };

    auto heading = [](Band& band, const QString& text, qreal space) {
        band.label(0, 0, text).bold().at(space);
        band.height(kLineHeight + space + 1);
    };
    // Grouped on Groepsnaam: heading, indented lines, a subtotal that the running total takes in.
    auto grouped = [&](const QString& name, Query& query, qint32* total) -> rpt::SubDetail& {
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
        group.footer.beforePrint = [this, current, prior, total] {
            total[0] += qint32(current->expression().evaluate(environment()).toInteger());
            total[1] += qint32(prior->expression().evaluate(environment()).toInteger());
            return true;
        };
        return sub;
    };
    // A side's total sits at the foot of the page and prints only when it is not 0.
    auto sideTotal = [&](const QString& label, const QString& expression,
                         std::function<void()> publish, std::function<void()> clear) {
        Band& band = addBand();
        auto [current, prior] = addTotal(band, label, expression.arg(QString()),
                                         expression.arg(QStringLiteral("_1")), Rule::Double);
        current->resetAfterPrint();
        prior->resetAfterPrint();
        band.alignToBottom = true;
        band.beforePrint = [this, current, prior, publish] {
            publish();
            return current->expression().evaluate(environment()).toInteger() != 0 ||
                   prior->expression().evaluate(environment()).toInteger() != 0;
        };
        band.afterPrint = clear;
        return &band;
    };

    addSideHeading(QStringLiteral("A c t i v a"),
                {&DebetRekeningPerGroepQR, &VoorradenQR, &VorderingenQR, &RestActivaQR}, 0);
    auto& vast = grouped(QStringLiteral("DebetRekeningPerGroepQR"), DebetRekeningPerGroepQR,
                         VasteActivaTotaal);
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

    sideTotal(
        QStringLiteral("Totaal activa"),
        kVasteActiva + QStringLiteral("%1 + SUM(VoorradenQR.Saldo%1) + SUM(RestActivaQR.Saldo%1) + "
                                      "SUM(VorderingenQR.Saldo%1)"),
        [this] {
            for (int year : {0, 1})
                setConstant(column(kVasteActiva, year),
                            rpt::Value::integer(VasteActivaTotaal[year]));
        },
        [this] { VasteActivaTotaal[0] = VasteActivaTotaal[1] = 0; });

    addSideHeading(QStringLiteral("P a s s i v a"),
                {&EVNormaalQR, &EVGeconsolideerdQR, &CreditRekeningPerGroepQR}, 20);
    evNormaal_ = &grouped(QStringLiteral("EVNormaalQR"), EVNormaalQR, EigenVermogenTotaal);
    evGeconsolideerd_ = &addSubDetail(EVGeconsolideerdQR, QStringLiteral("EVGeconsolideerdQR"));
    addLineBand(*evGeconsolideerd_, QStringLiteral("EVGeconsolideerdQR"), QStringLiteral("Omschrijving"), 0, true);
    grouped(QStringLiteral("CreditRekeningPerGroepQR"), CreditRekeningPerGroepQR,
            VreemdVermogenTotaal);

    sideTotal(
        QStringLiteral("Totaal passiva"),
        QStringLiteral("SUM(EVGeconsolideerdQR.Saldo%1) + ") + kEigenVermogen +
            QStringLiteral("%1 + ") + kVreemdVermogen + QStringLiteral("%1"),
        [this] {
            for (int year : {0, 1}) {
                setConstant(column(kEigenVermogen, year),
                            rpt::Value::integer(EigenVermogenTotaal[year]));
                setConstant(column(kVreemdVermogen, year),
                            rpt::Value::integer(VreemdVermogenTotaal[year]));
            }
        },
        [this] {
            EigenVermogenTotaal[0] = EigenVermogenTotaal[1] = 0;
            VreemdVermogenTotaal[0] = VreemdVermogenTotaal[1] = 0;
        });
}

void MediumBalanceSheet::afterOpen() {
    // Equity by group, or the group equity of a consolidated medium-sized company: never both.
    const bool consolidated =
        !BedrijfQR.isEmpty() &&
        BedrijfQR.fieldByName(QStringLiteral("Omvang")).asString() == kMiddelgrootGeconsolideerd;
    evNormaal_->enabled = !consolidated;
    evGeconsolideerd_->enabled = consolidated;
}
