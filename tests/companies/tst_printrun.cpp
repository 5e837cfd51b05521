// The print run: which parts it offers for a company-year and whether the chosen ones make a
// complete filing.
#include "TestOffice.h"
#include "companies/Kormelansstuk.h"
#include "core/KorDM.h"
#include "entry/Balans.h"
#include "entry/ResRek.h"

#include <QtTest>
#include <functional>

using Arrange = std::function<void(TestOffice&)>;
Q_DECLARE_METATYPE(Arrange)

namespace {

// Everything a medium company enters, for both years where the rules look at both.
void allEntered(TestOffice& o, int company, const QString& omvang) {
    o.addBothYears(QStringLiteral("Balans"), company, omvang);
    o.addBothYears(QStringLiteral("ResRek"), company, omvang);
    o.addBothYears(QStringLiteral("Toebal"), company);
    o.addBothYears(QStringLiteral("ToeResRek"), company);
    o.addCompanyYearRow(QStringLiteral("Grondslag"), company, 2015);
    o.addCompanyYearRow(QStringLiteral("OvGegevens"), company, 2015);
}

} // namespace

class TestPrintRun : public QObject {
    Q_OBJECT
private slots:
    void offeredAndRequired_data();
    void offeredAndRequired();
    void reportClassOfPart_data();
    void reportClassOfPart();
};

void TestPrintRun::offeredAndRequired_data() {
    QTest::addColumn<Arrange>("arrange");
    QTest::addColumn<int>("company");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QList<int>>("required");
    QTest::addColumn<bool>("complete"); // with every offered part chosen

    QTest::newRow("small filing, nothing entered")
        << Arrange([](TestOffice& o) { o.addCompany({}); }) << 1 << QList<int>{7, 8, 9}
        << QList<int>{1, 3, 4} << false;
    QTest::newRow("small filing, all entered")
        << Arrange([](TestOffice& o) {
               o.addCompany({});
               allEntered(o, 1, kKlein);
           })
        << 1 << QList<int>{1, 3, 4, 5, 6, 7, 8, 9} << QList<int>{1, 3, 4} << true;
    QTest::newRow("medium without prior-year profit and loss")
        << Arrange([](TestOffice& o) {
               o.addCompany({.omvang = kMiddel});
               allEntered(o, 1, kMiddel);
               o.exec(QStringLiteral("DELETE FROM \"ResRek\" WHERE \"Boekjaar\" = 2014"));
           })
        << 1 << QList<int>{1, 3, 4, 5, 6, 7, 8, 9} << QList<int>{1, 2, 3, 4, 5, 6} << false;
    QTest::newRow("medium consolidated, a participation does not file")
        << Arrange([](TestOffice& o) {
               o.addCompany({.omvang = kMiddelGC});
               o.addCompany({.nummer = 2, .naam = QStringLiteral("Dochter"), .deponeert = false, .moeder = 1});
               allEntered(o, 1, kMiddelGC);
           })
        << 1 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<int>{1, 2, 3, 4, 5, 6, 10} << true;
    QTest::newRow("small consolidated, every participation files")
        << Arrange([](TestOffice& o) {
               o.addCompany({.omvang = kKleinGC});
               o.addCompany({.nummer = 2, .naam = QStringLiteral("Dochter"), .moeder = 1});
               allEntered(o, 1, kKleinGC);
           })
        << 1 << QList<int>{1, 3, 4, 5, 6, 7, 8, 9} << QList<int>{1, 3, 4} << true;
    QTest::newRow("non-filing subsidiary with balances")
        << Arrange([](TestOffice& o) {
               o.addCompany({.omvang = kKleinGC});
               o.addCompany({.nummer = 2, .naam = QStringLiteral("Dochter"), .deponeert = false, .moeder = 1});
               o.addBothYears(QStringLiteral("Balans"), 2, kKlein);
           })
        << 2 << QList<int>{1, 11} << QList<int>{11} << true;
    QTest::newRow("non-filing subsidiary without balances")
        << Arrange([](TestOffice& o) {
               o.addCompany({.omvang = kKleinGC});
               o.addCompany({.nummer = 2, .naam = QStringLiteral("Dochter"), .deponeert = false, .moeder = 1});
           })
        << 2 << QList<int>{11} << QList<int>{11} << true;
}

void TestPrintRun::offeredAndRequired() {
    QFETCH(Arrange, arrange);
    QFETCH(int, company);
    QFETCH(QList<int>, offered);
    QFETCH(QList<int>, required);
    QFETCH(bool, complete);
    TestOffice office;
    arrange(office);
    office.dm().GrondslagTB.refresh();
    office.dm().OvGegevensTB.refresh();
    QVERIFY(office.goTo(company, 2015));
    const StepsFacts facts = CurrentFacts(office.dm(), office.balans(), office.resRek(), true);
    const QList<int> parts = offeredParts(facts, DocumentTable(office.dm(), office.balans(), office.resRek()));
    QCOMPARE(parts, offered);
    QCOMPARE(requiredParts(facts), required);
    QCOMPARE(isComplete(facts, parts), complete);
    // Leaving out a required part always makes it incomplete.
    QVERIFY(!isComplete(facts, {}));
}

void TestPrintRun::reportClassOfPart_data() {
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("omvang");
    QTest::addColumn<QString>("reportClass");
    QTest::newRow("cover sheet") << 0 << kKlein << "TQRVoorblad";
    QTest::newRow("small balance") << 1 << kKleinGC << "TQRBalansKlein";
    QTest::newRow("medium balance") << 1 << kMiddel << "TQRBalansMiddelgroot";
    QTest::newRow("profit and loss") << 2 << kMiddel << "TQRResRek";
    QTest::newRow("notes by size and consolidation") << 4 << kMiddelGC << "TQRToebalMiddelgrootGC";
    QTest::newRow("table row") << 8 << kKlein << "TQRBriefKVK";
}

void TestPrintRun::reportClassOfPart() {
    QFETCH(int, part);
    QFETCH(QString, omvang);
    QFETCH(QString, reportClass);
    TestOffice office;
    QCOMPARE(reportClassOf(part, omvang, DocumentTable(office.dm(), office.balans(), office.resRek())),
             reportClass);
}

QTEST_MAIN(TestPrintRun)
#include "tst_printrun.moc"
