#include "entry/BalanceNotesWizard.h"

#include "MainDataModule.h"
#include "Prompter.h"
#include "companies/NewCompanyWizard.h"
#include "figures/BalanceNotesData.h"
#include "shell/DataSetModel.h"
#include "shell/FieldBinding.h"
#include "shell/PopupEdits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// A text right after the first box of a row: "%" after a rate, the kind of share between its
// count and its price.
QWidget* besideFirst(QWidget* row, const QString& text) {
    qobject_cast<QHBoxLayout*>(row->layout())->insertWidget(1, new QLabel(text));
    return row;
}

QLabel* textLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// The fields whose boxes offer the pop-up calculator.
const QStringList kAmountFields = {q("GK TBV WR"), q("GK TBV WR_1"), q("Vorderingen > 1 jaar"),
                                   q("Ingehouden winst"), q("Langlopende schulden > 5"),
                                   q("Zekerheden"), q("Waarborgverplichtingen")};

} // namespace

SecuritiesFormDialog::SecuritiesFormDialog(DataSet& lines, QWidget* parent)
    : QDialog(parent), VormMemo(new QPlainTextEdit), lines_(lines) {
    auto* layout = new QVBoxLayout(this);
    VormMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(VormMemo);
    auto* close = new QPushButton(q("&Sluiten"));
    close->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    resize(420, 260);
    FieldBinding::bind(VormMemo, &lines_, q("Vorm"));
    connect(close, &QPushButton::clicked, this, &SecuritiesFormDialog::keepAndClose);
}

int SecuritiesFormDialog::edit() {
    setWindowTitle(q("Vormomschrijving van ") +
                   lines_.fieldByName(q("Omschrijving")).asString());
    FieldBinding::of(VormMemo)->refresh();
    return exec();
}

void SecuritiesFormDialog::keepAndClose() {
    if (!FieldBinding::of(VormMemo)->commit())
        return;
    // An emptied text leaves the line without a form, not with an empty one.
    if (VormMemo->toPlainText().isEmpty() && lines_.isEditing())
        lines_.fieldByName(q("Vorm")).clear();
    accept();
}

BalanceNotesWizard::BalanceNotesWizard(MainDataModule& dm, BalanceNotesData& notes, QWidget* parent)
    : WizardDialog(parent), VormDlg(new SecuritiesFormDialog(notes.ToebalDetailQR, this)), dm_(dm),
      notes_(notes), company_(dm.currentBedrijfsnummer()), year_(dm.currentBoekjaar()) {
    setWindowTitle(q("Wizard Toelichting Balans"));
    setTitle(q("Wizard Toelichting Balans"));
    setSubtitle(q("Deze wizard helpt u bij het opstellen van het kormelansstuk 'Toelichting "
                  "Balans' voor het huidige boekjaar."));
    // The notes are read as they stand; nothing is written before "Voltooien".
    notes_.Open(company_, year_);
    SetDataSource(&notes_.ToebalQR);
    OnFinish = [this] { notes_.ApplyUpdates(); };
    connect(this, &QDialog::rejected, this, [this] { notes_.CancelUpdates(); });

    QWidget* start = buildPage(q("Klik op Volgende om door te gaan."));
    start->layout()->addWidget(textLabel(
        q("Klik op annuleren als u op dit moment geen toelichting Balans wilt invoeren.")));
    qobject_cast<QVBoxLayout*>(start->layout())->addStretch();
    addPage(start);
    addPage(buildIntangible());
    addPage(buildReceivablesSmall());
    addPage(buildReceivablesMedium());
    addPage(buildShares());
    addPage(buildOwnShares());
    addPage(buildProvisions());
    addPage(buildDebtsSmall());
    addPage(buildDebtsLong());
    addPage(buildSecurities());
    addPage(buildOtherNotes());
    addPage(buildCheckList());
    addPage(buildPage(q("Druk op voltooien om de toelichting definitief toe te voegen. Druk op "
                        "annuleren indien u de toelichting niet wilt toevoegen.")));
}

BalanceNotesWizard::~BalanceNotesWizard() {
    notes_.CancelUpdates();
    notes_.CloseAmounts();
    notes_.Close();
}

QWidget* BalanceNotesWizard::buildPage(const QString& heading, const QString& prompt) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 4, 0);
    QLabel* title = textLabel(heading);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    if (!prompt.isEmpty())
        layout->addWidget(textLabel(prompt));
    return page;
}

QWidget* BalanceNotesWizard::bound(const QString& field, bool amount) {
    auto* edit = new QLineEdit;
    edit->setObjectName(field);
    edit->setMaximumWidth(140);
    if (amount)
        makeCalculatorEdit(edit);
    FieldBinding::bind(edit, &notes_.ToebalQR, field);
    return edit;
}

// A row of a label and the boxes of its fields, side by side.
QWidget* BalanceNotesWizard::amountRow(const QString& label, const QStringList& fields) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!label.isEmpty()) {
        auto* text = new QLabel(label);
        text->setMinimumWidth(180);
        layout->addWidget(text);
    }
    for (const QString& field : fields)
        layout->addWidget(bound(field, kAmountFields.contains(field)));
    layout->addStretch();
    return row;
}

QWidget* BalanceNotesWizard::buildIntangible() {
    QWidget* page = buildPage(q("Immateriële vaste activa"),
                              q("Geactiveerde kosten waarvoor een wettelijke reserve dient te "
                                "worden aangehouden:"));
    auto* grid = new QGridLayout;
    // The two years' captions over their boxes.
    for (const auto& [column, field] : {std::pair{0, q("Boekjaar")}, std::pair{1, q("Boekjaar_1")}}) {
        auto* caption = new QLabel;
        caption->setObjectName(field + q("Caption"));
        auto refresh = [this, caption, field] {
            if (notes_.ToebalQR.active())
                caption->setText(notes_.ToebalQR.fieldByName(field).asString());
        };
        refresh();
        connect(&notes_.ToebalQR, &DataSet::dataSetChanged, caption, refresh);
        grid->addWidget(caption, 0, column);
        grid->addWidget(bound(column == 0 ? q("GK TBV WR") : q("GK TBV WR_1"), true), 1, column);
    }
    grid->setColumnStretch(2, 1);
    qobject_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
    qobject_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* BalanceNotesWizard::buildReceivablesSmall() {
    return amountPage(q("Vorderingen"), q("Het totaal der vorderingen met een resterende looptijd "
                                          "langer dan 1 jaar bedraagt:"),
                      q("Vorderingen > 1 jaar"));
}

QWidget* BalanceNotesWizard::buildReceivablesMedium() {
    QWidget* page = buildPage(q("Vorderingen"), q("Het totaal der vorderingen met een resterende "
                                                  "looptijd langer dan 1 jaar is als volgt verdeeld:"));
    for (const char* part : {"Groepsmaatschappijen", "Deelnemingen", "Overlopende activa"})
        page->layout()->addWidget(
            amountRow(q(part) + u':', {q(part), q(part) + q("_1")}));
    qobject_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* BalanceNotesWizard::buildShares() {
    QWidget* page = buildPage(q("Eigen vermogen (1)"));
    for (const auto& [prompt, prefix] :
         {std::pair{"Het maatschappelijk aandelen kapitaal bestaat uit:", "Tot"},
          std::pair{"Waarvan geplaatst en volgestort:", "Gepl"},
          std::pair{"In dit boekjaar zijn geplaatst:", "Gepl BJ"}}) {
        page->layout()->addWidget(textLabel(q(prompt)));
        // Each count beside the price per share of its kind.
        for (const auto& [label, kind] : {std::pair{"gewone aandelen à ", "gew"},
                                          std::pair{"prioriteitsaandelen à ", "prt"}})
            page->layout()->addWidget(
                besideFirst(amountRow({}, {q(prefix) + u' ' + q(kind) + q(" aandelen"),
                                           q("Stukprijs ") + q(kind) + q(" aandelen")}),
                            q(label)));
    }
    auto* link = new QLabel(q("<a href=\"vorig\" style=\"color: blue; text-decoration: "
                              "underline\">Overnemen vorig boekjaar</a>"));
    link->setObjectName(q("OvernemenLabel"));
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QLabel::linkActivated, this,
            [this] { runGuarded(prompter(), [this] { takeOverPriorShares(); }); });
    page->layout()->addWidget(link);
    qobject_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* BalanceNotesWizard::buildOwnShares() {
    QWidget* page = buildPage(q("Eigen vermogen (2)"));
    page->layout()->addWidget(textLabel(q("De door de venootschap gehouden eigen aandelen bedragen:")));
    page->layout()->addWidget(amountRow({}, {q("Eigen aandelen")}));
    page->layout()->addWidget(textLabel(q("Het ingehouden deel van de winst bedraagt:")));
    page->layout()->addWidget(amountRow({}, {q("Ingehouden winst")}));
    qobject_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* BalanceNotesWizard::buildProvisions() {
    QWidget* page = buildPage(q("Voorzieningen"), q("Geef een beschrijving van de voorzieningen "
                                                    "naar aard en vermelding:"));
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(q("Beschr voorzieningen"));
    FieldBinding::bind(memo, &notes_.ToebalQR, q("Beschr voorzieningen"));
    page->layout()->addWidget(memo);
    return page;
}

QWidget* BalanceNotesWizard::buildDebtsSmall() {
    QWidget* page = buildPage(q("Langlopende schulden(1)"));
    auto add = [page](QWidget* w) { page->layout()->addWidget(w); };
    add(textLabel(q("De langlopende schulden met een resterende looptijd van langer dan 5 jaren "
                    "bedragen:")));
    add(amountRow({}, {q("Langlopende schulden > 5")}));
    add(textLabel(q("De gemiddelde rentevoet bedraagt:")));
    add(besideFirst(amountRow({}, {q("Gemiddelde rentevoet")}), q("%")));
    add(textLabel(q("Het bedrag van de lang- en kortlopende schulden waarvoor zakelijke "
                    "zekerheden zijn vestrekt, bedraagt:")));
    add(amountRow({}, {q("Zekerheden")}));
    add(textLabel(q("Het bedrag van de niet opgenomen waarborgverplichtingen bedraagt:")));
    add(amountRow({}, {q("Waarborgverplichtingen")}));
    qobject_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QTableView* BalanceNotesWizard::detailGrid() {
    auto* grid = new QTableView;
    grid->setModel(new DataSetModel(&notes_.ToebalDetailQR, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    followCursor(grid, &notes_.ToebalDetailQR, [this]() -> Prompter& { return prompter(); });
    return grid;
}

QWidget* BalanceNotesWizard::buildDebtsLong() {
    QWidget* page = buildPage(q("Langlopende schulden (1)"),
                              q("Het totaal der langlopende schulden met een resterende looptijd "
                                "van langer dan 5 jaren is als volgt verdeeld:"));
    notes_.ToebalDetailQR.setVisibleFields({q("Omschrijving"), q("Saldo"), q("Saldo_1")});
    DebtsGrid = detailGrid();
    DebtsGrid->setObjectName(q("DebtsGrid"));
    page->layout()->addWidget(DebtsGrid);
    page->layout()->addWidget(textLabel(q("De gemiddelde rentevoet bedraagt:")));
    page->layout()->addWidget(besideFirst(amountRow({}, {q("Gemiddelde rentevoet")}), q("%")));
    return page;
}

QWidget* BalanceNotesWizard::buildSecurities() {
    QWidget* page = buildPage(q("Langlopende schulden (2)"),
                              q("De vorm waarin zakelijke zekerheden zijn gesteld "
                                "(pand/hypotheek/cessie/borgstelling):"));
    SecuritiesGrid = detailGrid();
    SecuritiesGrid->setObjectName(q("SecuritiesGrid"));
    // Only the description: the form is edited in its own dialog.
    SecuritiesGrid->setColumnHidden(1, true);
    SecuritiesGrid->setColumnHidden(2, true);
    SecuritiesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(SecuritiesGrid, &QTableView::doubleClicked, this,
            [this] { runGuarded(prompter(), [this] { editSecuritiesForm(); }); });
    auto* hint = textLabel(q("Dubbelklik op een categorie om  de omschrijving van de vorm te "
                             "kunnen bewerken."));
    hint->setObjectName(q("SecuritiesHint"));
    VormMemo = new QPlainTextEdit;
    VormMemo->setObjectName(q("Vorm"));
    FieldBinding::bind(VormMemo, &notes_.ToebalQR, q("Vorm"));
    page->layout()->addWidget(SecuritiesGrid);
    page->layout()->addWidget(hint);
    page->layout()->addWidget(VormMemo);
    return page;
}

QWidget* BalanceNotesWizard::buildOtherNotes() {
    return amountPage(q("Overige toelichtingen"), q("De ingehouden winst bedraagt:"),
                      q("Ingehouden winst"));
}

QWidget* BalanceNotesWizard::amountPage(const QString& heading, const QString& prompt,
                                        const QString& field) {
    QWidget* page = buildPage(heading, prompt);
    page->layout()->addWidget(amountRow({}, {field}));
    qobject_cast<QVBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* BalanceNotesWizard::buildCheckList() {
    QWidget* page = buildPage(q("Aan de hand van posten op de balans is vastgesteld dat de "
                                "volgende posten in de Toelichting Balans zullen worden opgenomen:"));
    CheckList = new QListWidget;
    page->layout()->addWidget(CheckList);
    return page;
}

void BalanceNotesWizard::FormShow() {
    const QString omvang = dm_.BedrijfTB.fieldByName(q("Omvang")).asString();
    notes_.OpenAmounts(company_, year_);
    // The list only informs: its ticks are the balance's, not the user's.
    CheckList->clear();
    for (const auto& [name, ticked] : notes_.CheckList(omvang)) {
        auto* item = new QListWidgetItem(name, CheckList);
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    const QList<int> shown = notes_.ShownPages(omvang);
    for (int index = 0; index < pageCount(); ++index)
        setPageVisible(index, shown.contains(index + 1));
    // The medium-sized classes give each debt line its form; the others one text for all.
    const bool medium = MainDataModule::isMiddelgroot(omvang);
    SecuritiesGrid->setVisible(medium);
    findChild<QLabel*>(q("SecuritiesHint"))->setVisible(medium);
    VormMemo->setVisible(!medium);
    Query& lines = notes_.ToebalDetailQR;
    lines.fieldByName(q("Saldo")).setDisplayLabel(QString::number(year_));
    lines.fieldByName(q("Saldo_1")).setDisplayLabel(QString::number(year_ - 1));
    lines.fieldByName(q("Omschrijving")).setDisplayLabel(q("Omschrijving"));
    for (QTableView* grid : {DebtsGrid, SecuritiesGrid})
        grid->model()->headerDataChanged(Qt::Horizontal, 0, 2);
    // Back to the first page only now that the hidden pages are known.
    WizardDialog::FormShow();
}

void BalanceNotesWizard::WizardPageControlChange() {
    WizardDialog::WizardPageControlChange();
    if (activePageIndex() == DebtsLongPage)
        notes_.FilterDetail(BalanceNotesData::kSchuldenLanger5);
    else if (activePageIndex() == SecuritiesPage)
        notes_.FilterDetail(BalanceNotesData::kSchuldenZekerheden);
}

void BalanceNotesWizard::takeOverPriorShares() {
    notes_.TakeOverPriorShares(company_, year_);
}

void BalanceNotesWizard::editSecuritiesForm() {
    if (notes_.ToebalDetailQR.isEmpty())
        return;
    VormDlg->edit();
}
