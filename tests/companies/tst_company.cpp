// The company window: the overview and hierarchy it draws, what a double-click opens, posting
// the company row and deleting a fiscal year (all or nothing).
#include "TestOffice.h"
#include "companies/Company.h"
#include "core/KorDM.h"
#include "core/ResourceStrings.h"
#include "core/db/Schema.h"
#include "core/ui/Commands.h"
#include "core/ui/MDIMain.h"
#include "entry/BalansFrm.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QtTest>

namespace {

bool prepareDataFolder(const TestOffice& office) {
    const QString folder = office.folder() + QStringLiteral("/data");
    qputenv("KORMELAN_DATA_DIR", folder.toUtf8());
    Schema::openFolder(folder);
    return true;
}

// A main window with the company window over a fresh office.
struct CompanyOffice {
    TestOffice office;
    bool dataFolder = prepareDataFolder(office);
    TMDIMainForm main;
    TCompanyForm* form = nullptr;

    explicit CompanyOffice(const QList<CompanyRow>& rows = {CompanyRow{}}) {
        for (const CompanyRow& row : rows)
            office.addCompany(row);
        office.goTo(rows.first().nummer, rows.first().jaar);
        wireCommands(main, office.dm());
        main.runWelcomeDialog = [] {};
        main.runBasicDataDialog = [](bool) {};
        main.setPrompter(&office.prompter);
        form = new TCompanyForm(main, office.dm(), office.balans(), office.resRek());
        form->showChild();
        main.show();
        QApplication::processEvents();
    }
    ~CompanyOffice() {
        for (QMdiSubWindow* w : main.MDIClient()->subWindowList())
            delete w;
    }

    // The overview as text: "group: child|child".
    QStringList overview() const {
        QStringList out;
        QTreeWidgetItem* root = form->Overzicht->topLevelItem(0);
        if (!root)
            return out;
        out << root->text(0);
        for (int g = 0; g < root->childCount(); ++g) {
            QStringList children;
            for (int c = 0; c < root->child(g)->childCount(); ++c) {
                QTreeWidgetItem* n = root->child(g)->child(c);
                children << n->text(0) + (n->data(0, TCompanyForm::IsStepRole).toBool()
                                              ? (n->data(0, TCompanyForm::DoneRole).toBool() ? "+" : "-")
                                              : "");
            }
            out << root->child(g)->text(0) + ": " + children.join('|');
        }
        return out;
    }
    QTreeWidgetItem* node(const QString& text) const {
        const auto found = form->Overzicht->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

} // namespace

class TestCompany : public QObject {
    Q_OBJECT
private slots:
    void overview_data();
    void overview();
    void doubleClickBalansGeneratesAndMarksDone();
    void doubleClickDocumentWithoutReportWarns();
    void deleteFiscalYearRemovesEverything();
    void deleteFiscalYearFailureLeavesEverything();
    void hierarchyChildlessNodeLosesExpandButton();
    void saveCompanyMessagePostsEdit();
};

void TestCompany::overview_data() {
    QTest::addColumn<QString>("omvang");
    QTest::addColumn<bool>("figures");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("small, nothing entered")
        << kKlein << false
        << QStringList{"Bakkerij Jansen B.V.",
                       "Stappen: Balans invoeren-|Grondslag Waardering en Resultaatbepaling invoeren-|"
                       "Toelichting Balans invoeren-",
                       "Kormelansstuk: ",
                       "Correspondentie/Notulen: Notulen|Aanbiedingsbrief KVK|Aanbiedingsbrief Bedrijf"};
    QTest::newRow("medium, balance of both years")
        << kMiddel << true
        << QStringList{"Bakkerij Jansen B.V.",
                       "Stappen: Balans invoeren+|Resultatenrekening invoeren-|"
                       "Grondslag Waardering en Resultaatbepaling invoeren-|Toelichting Balans invoeren-|"
                       "Toelichting Resultatenrekening invoeren-|Overige gegevens invoeren-",
                       "Kormelansstuk: Balans",
                       "Correspondentie/Notulen: Notulen|Aanbiedingsbrief KVK|Aanbiedingsbrief Bedrijf"};
}

void TestCompany::overview() {
    QFETCH(QString, omvang);
    QFETCH(bool, figures);
    QFETCH(QStringList, expected);
    CompanyRow row;
    row.omvang = omvang;
    CompanyOffice o({row});
    if (figures) {
        o.office.addFigures(QStringLiteral("Balans"), 1, 2015, omvang, 10);
        o.office.addFigures(QStringLiteral("Balans"), 1, 2014, omvang, 10);
        o.form->RebuildSteps();
    }
    QCOMPARE(o.overview(), expected);
    QCOMPARE(o.form->windowTitle(), QStringLiteral("Bedrijven - Bakkerij Jansen B.V. (2015)"));
}

void TestCompany::doubleClickBalansGeneratesAndMarksDone() {
    CompanyOffice o;
    o.office.prompter.answers = {true};
    o.form->overviewDoubleClicked(o.node(QStringLiteral("Balans invoeren")));
    QCOMPARE(o.office.prompter.questions.size(), 1);
    QVERIFY(o.office.prompter.questions.first().startsWith(QStringLiteral("Er is geen balans aanwezig voor")));
    QVERIFY(TBalansForm::instance());
    QVERIFY(o.office.rowsOf(QStringLiteral("Balans"), 1, 2015) > 0);
    QTreeWidgetItem* step = o.node(QStringLiteral("Balans invoeren"));
    QVERIFY(step);
    QCOMPARE(step->data(0, TCompanyForm::DoneRole).toBool(), true);
    QVERIFY(o.node(QStringLiteral("Balans")));
}

void TestCompany::doubleClickDocumentWithoutReportWarns() {
    CompanyOffice o;
    o.form->overviewDoubleClicked(o.node(QStringLiteral("Notulen")));
    QCOMPARE(o.office.prompter.warnings,
             QStringList{QStringLiteral("Aan het rapport voor dit onderdeel wordt nog gewerkt")});
    // A group node opens nothing.
    o.office.prompter.clear();
    o.form->overviewDoubleClicked(o.node(QStringLiteral("Stappen")));
    QVERIFY(o.office.prompter.warnings.isEmpty());
}

void TestCompany::deleteFiscalYearRemovesEverything() {
    CompanyRow mother, daughter;
    daughter.nummer = 2;
    daughter.naam = QStringLiteral("Dochter");
    daughter.moeder = 1;
    CompanyOffice o({mother, daughter});
    o.office.addCompanyYearRow(QStringLiteral("Grondslag"), 1, 2015);
    o.office.exec(QStringLiteral("INSERT INTO \"Directeur\" (\"Bedrijfsnummer\", \"Boekjaar\", \"Volgnummer\", \"Naam\") "
                                 "VALUES (1, 2015, 1, 'Jansen')"));
    o.office.prompter.answers = {true};
    o.form->DeleteFiscalYear();
    QCOMPARE(o.office.prompter.questions, QStringList{resourceMessage(64983, {2015})});
    QCOMPARE(o.office.prompter.errors, QStringList{});
    QCOMPARE(o.office.rowsOf(QStringLiteral("Bedrijf"), 1, 2015), 0);
    QCOMPARE(o.office.rowsOf(QStringLiteral("Grondslag"), 1, 2015), 0);
    QCOMPARE(o.office.rowsOf(QStringLiteral("Directeur"), 1, 2015), 0);
    QCOMPARE(o.office.count(QStringLiteral("SELECT \"Geconsolideerd in\" FROM \"Bedrijf\" WHERE \"Bedrijfsnummer\" = 2")), 0);
    QCOMPARE(o.office.dm().currentBedrijfsnummer(), 2);
}

void TestCompany::deleteFiscalYearFailureLeavesEverything() {
    CompanyRow mother, daughter;
    daughter.nummer = 2;
    daughter.naam = QStringLiteral("Dochter");
    daughter.moeder = 1;
    CompanyOffice o({mother, daughter});
    o.office.addCompanyYearRow(QStringLiteral("Grondslag"), 1, 2015);
    o.office.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON \"Bedrijf\" BEGIN "
                                 "SELECT RAISE(ABORT, 'geweigerd'); END"));
    o.office.prompter.answers = {true};
    o.form->DeleteFiscalYear();
    QCOMPARE(o.office.prompter.errors.size(), 1);
    QVERIFY(o.office.prompter.errors.first().contains(QStringLiteral("geweigerd")));
    QCOMPARE(o.office.rowsOf(QStringLiteral("Bedrijf"), 1, 2015), 1);
    QCOMPARE(o.office.rowsOf(QStringLiteral("Grondslag"), 1, 2015), 1);
    QCOMPARE(o.office.count(QStringLiteral("SELECT \"Geconsolideerd in\" FROM \"Bedrijf\" WHERE \"Bedrijfsnummer\" = 2")), 1);
    QCOMPARE(o.office.dm().currentBedrijfsnummer(), 1);
}

void TestCompany::hierarchyChildlessNodeLosesExpandButton() {
    CompanyRow mother, daughter;
    daughter.nummer = 2;
    daughter.naam = QStringLiteral("Dochter");
    daughter.moeder = 1;
    CompanyOffice o({mother, daughter});
    QTreeWidgetItem* root = o.form->Hierarchie->topLevelItem(0);
    QVERIFY(root);
    QCOMPARE(root->text(0), QStringLiteral("Bedrijven 2015"));
    // Companies of the year without a mother hang under the root (number 0).
    QVERIFY(root->childCount() >= 1);
    QTreeWidgetItem* top = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("Bakkerij Jansen B.V."))
            top = root->child(i);
    QVERIFY(top);
    top->setExpanded(true);
    QCOMPARE(top->childCount(), 1);
    QTreeWidgetItem* child = top->child(0);
    QCOMPARE(child->text(0), QStringLiteral("Dochter B.V."));
    QCOMPARE(child->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    child->setExpanded(true);
    QCOMPARE(child->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    o.form->hierarchyDoubleClicked(child);
    QCOMPARE(o.office.dm().currentBedrijfsnummer(), 2);
}

void TestCompany::saveCompanyMessagePostsEdit() {
    CompanyOffice o;
    QAction* save = o.main.action(QStringLiteral("OpslaanBedrijf"));
    DataSet& ds = o.office.dm().BedrijfTB;
    ds.edit();
    ds.fieldByName(QStringLiteral("Plaats")).setValue(QStringLiteral("Zwolle"));
    QVERIFY(save->isEnabled());
    o.form->SaveCompanyMessage();
    QCOMPARE(o.office.prompter.errors, QStringList{});
    QVERIFY(!ds.isEditing());
    QVERIFY(!save->isEnabled());
    QCOMPARE(o.office.count(QStringLiteral("SELECT count(*) FROM \"Bedrijf\" WHERE \"Plaats\" = 'Zwolle'")), 1);
    // A refused post is shown and the row stays in edit.
    ds.edit();
    ds.fieldByName(QStringLiteral("Eind boekjaar")).setValue(QDate(2014, 1, 1));
    o.form->SaveCompanyMessage();
    QCOMPARE(o.office.prompter.errors.size(), 1);
    QVERIFY(ds.isEditing());
}

QTEST_MAIN(TestCompany)
#include "tst_company.moc"
