#include "companies/PrintRun.h"

#include "filing/DocumentParts.h"
#include "MainDataModule.h"
#include "Prompter.h"
#include "ResourceStrings.h"
#include "shell/WaitCursor.h"
#include "shell/MainWindow.h"
#include "shell/Placement.h"
#include "preview/PreviewWindow.h"
#include "forms/ReportForm.h"
#include "forms/ReportRegistry.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kPartRole = Qt::UserRole;
constexpr int kCompleteListHeight = 169;
}

PrintPartsDialog::PrintPartsDialog(QWidget* parent)
    : PrintPartsDialog(parent, QStringLiteral("Afdrukken Kormelansstukken"),
                             QStringLiteral("Kies hieronder de stukken die u wilt afdrukken:"), 236) {}

PrintPartsDialog::PrintPartsDialog(QWidget* parent, const QString& caption,
                                               const QString& choose, int clientHeight)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(caption);
    header_ = new QVBoxLayout;
    header_->setSpacing(4);
    auto* chooseLabel = new QLabel(choose);
    chooseLabel->setWordWrap(true);
    header_->addWidget(chooseLabel);
    list_ = new QListWidget;
    status_ = new QLabel;
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color: red; font-size: 12px;"));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header_);
    layout->addWidget(list_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    listHeight_ = scaled(this, 100);
    list_->setMinimumHeight(listHeight_);
    setFixedSize(scaled(this, 321), scaled(this, clientHeight));
}

void PrintPartsDialog::addPart(int part, bool checked) {
    auto* item = new QListWidgetItem(DocumentPartNames.value(part), list_);
    item->setData(kPartRole, part);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int PrintPartsDialog::checkedCount() const {
    return int(checkedParts().size());
}

bool PrintPartsDialog::isChecked(int part) const {
    return checkedParts().contains(part);
}

QList<int> PrintPartsDialog::checkedParts() const {
    QList<int> parts;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            parts << list_->item(i)->data(kPartRole).toInt();
    return parts;
}

void PrintPartsDialog::showCompleteness(bool complete) {
    status_->setText(complete ? QString() : resourceString(64978));
    status_->setVisible(!complete);
    list_->setMinimumHeight(complete ? scaled(this, kCompleteListHeight) : listHeight_);
}

PdfPartsDialog::PdfPartsDialog(const QString& webAddress, QWidget* parent)
    : PrintPartsDialog(parent, QStringLiteral("Exporteren Kormelansstukken naar PDF"),
                             QStringLiteral("Kies hieronder de stukken die u wilt exporteren naar PDF"),
                             339) {
    // Around the choice: how to get a PDF writer before it, which printer to pick after it.
    int at = 0;
    auto text = [this, &at](const QString& s) {
        auto* label = new QLabel(s);
        label->setWordWrap(true);
        header()->insertWidget(at++, label);
        return label;
    };
    text(QStringLiteral("Om de kormelansstukken te kunnen exporteren dient u een PDF writer "
                        "geïnstalleerd te hebben."));
    text(QStringLiteral("In dien u geen PDF writer heeft ga dan naar voor een gratis PDF writer. "));
    QLabel* link = text(webAddress);
    link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    link->setCursor(Qt::PointingHandCursor);
    ++at; // the choice
    text(QStringLiteral("Kies in het Print venster de PDF writer als actieve printer."));
}

PrintRunner::PrintRunner(MainDataModule& dm, BalanceData& balans, ProfitLossData& resRek, Prompter& prompter,
                     Progress& progress, QWidget* parent)
    : chooseParts([](PrintPartsDialog& dialog) { return dialog.exec() == QDialog::Accepted; }),
      choosePrinter([parent](QPrinter& printer) {
          QPrintDialog dialog(&printer, parent);
          return dialog.exec() == QDialog::Accepted;
      }),
      choosePdfFile([parent](const QString& proposed) {
          const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
          return QFileDialog::getSaveFileName(parent, QStringLiteral("Exporteren naar PDF"),
                                              folder + u'/' + proposed,
                                              QStringLiteral("PDF-bestanden (*.pdf)"));
      }),
      createReport(&KormelanDocuments::createReport), dm_(dm), balans_(balans), resRek_(resRek),
      prompter_(prompter), progress_(progress), parent_(parent) {}

void PrintRunner::run(int year, bool pdf) {
    const StepsFacts facts = CurrentFacts(dm_, balans_, resRek_, true);
    const DocumentPartList table = DocumentTable(dm_, balans_, resRek_);
    std::unique_ptr<PrintPartsDialog> dialog;
    if (pdf) {
        const auto* main = MainWindow::instance();
        dialog = std::make_unique<PdfPartsDialog>(main ? main->webAddress() : QString(), parent_);
    } else {
        dialog = std::make_unique<PrintPartsDialog>(parent_);
    }
    const QList<int> offered = offeredParts(facts, table);
    for (int part : offered)
        dialog->addPart(part, true);
    // Judged once, on what is offered: unchecking a part later does not change the warning.
    dialog->showCompleteness(isComplete(facts, offered));
    if (!chooseParts(*dialog))
        return;

    const QString title = KormelanDocuments::jobTitle(facts.name, year);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(title);
    QString pdfPath;
    if (pdf) {
        pdfPath = choosePdfFile(KormelanDocuments::jobFileName(facts.name, year));
        if (pdfPath.isEmpty())
            return;
    } else if (!choosePrinter(printer)) {
        return;
    }

    QList<KormelanDocuments::FilingPart> job;
    if (facts.deponeert)
        job << KormelanDocuments::FilingPart{0, reportClassOf(0, facts.omvang, table)};
    for (int part : dialog->checkedParts())
        job << KormelanDocuments::FilingPart{part, reportClassOf(part, facts.omvang, table)};

    WaitCursor wait;
    progress_.start(QStringLiteral("Afdrukken kormelansrapport"), QString(), int(job.size()));
    const auto finish = qScopeGuard([this] { progress_.finish(); });
    KormelanDocuments::FilingSet set(dm_.KorDB());
    set.createReport = createReport;
    set.onStep = [this](const QString& partName) { progress_.stepWith(partName); };
    set.onMissingReport = [this](int) { prompter_.error(kNoReport); };
    const rpt::PreparedPages pages = set.prepare(facts.company, year, job);
    progress_.finish();
    if (pages.pageCount() == 0)
        return;
    if (pdf)
        rpt::writePdf(pages, pdfPath, title);
    else
        printPages(printer, pages);
}
