#include "shell/Commands.h"

#include "shell/BasicDataDialog.h"
#include "shell/MainWindow.h"
#include "shell/OptionsDialog.h"
#include "shell/ParadoxImportCommand.h"
#include "shell/WelcomeDialog.h"
#include "companies/NewCompanyWizard.h"
#include "companies/CompanyWindow.h"
#include "companies/ChamberDistrictsWindow.h"
#include "companies/SearchDialog.h"
#include "MainDataModule.h"
#include "shell/GuiPrompter.h"
#include "entry/BalanceWindow.h"
#include "entry/ProfitLossWindow.h"
#include "shell/WaitCursor.h"
#include "texts/ModelAdjustmentDialog.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The entry windows show figures of the current year; they close before it changes or goes.
void closeEntryWindows() {
    if (BalanceWindow* balans = BalanceWindow::instance())
        balans->closeChild();
    if (ProfitLossWindow* resRek = ProfitLossWindow::instance())
        resRek->closeChild();
}

} // namespace

bool commandEnabled(Command command, const CommandContext& c) {
    using Window = CommandContext::Window;
    const bool wired = c.wired.contains(command);
    switch (command) {
    case Command::NewCompany:
    case Command::OpenCompany:
    case Command::Models:
    case Command::ImportParadox:
    case Command::BasicData:
    case Command::KvkGegevens:
    case Command::Options:
        return wired;
    // These act on the current company-year.
    case Command::NewFiscalYear:
    case Command::Print:
    case Command::ExportPdf:
        return wired && c.companyRow;
    case Command::Save:
        return wired && c.companyRowEditing;
    // An entry window shows figures of the year: it can not be deleted under it.
    case Command::DeleteFiscalYear:
        return wired && c.companyRow && c.active != Window::Entry;
    // The company window stays open as long as the program runs.
    case Command::CloseWindow:
        return c.active != Window::None && c.active != Window::Company;
    case Command::PrinterSetup:
    case Command::Exit:
    case Command::HelpTopics:
    case Command::WebSite:
    case Command::About:
        return true;
    // A grid copies its selected cells and takes back the change of its current row.
    case Command::Undo:
        return (c.textBox && c.canUndo) || c.grid;
    case Command::Cut:
        return c.textBox && c.selection;
    case Command::Copy:
        return (c.textBox && c.selection) || c.grid;
    case Command::Paste:
        return c.textBox && c.clipboardText;
    case Command::Delete:
        return (c.textBox && c.selection) || c.grid;
    case Command::SelectAll:
        return c.textBox;
    case Command::Reload:
        return c.reloadable;
    case Command::Cascade:
    case Command::Tile:
    case Command::ArrangeIcons:
    case Command::MinimiseAll:
        return c.childWindows;
    // No window of the program formats text yet.
    case Command::Bold:
    case Command::Italic:
    case Command::Underline:
    case Command::AlignLeft:
    case Command::AlignCenter:
    case Command::AlignRight:
    case Command::Bullets:
        return false;
    }
    return false;
}

void wireCommands(MainWindow& main, MainDataModule& kormelan) {
    // Mode 0 a new company, 1 a new fiscal year of the current company; the New button
    // repeats the mode last started.
    const auto addCompany = [&main, &kormelan](int mode) {
        closeEntryWindows();
        main.setNewMode(mode);
        RunAddCompanyWizard(kormelan, mode, &main, main.prompter());
    };
    main.setCommandHandler(Command::NewCompany, [addCompany] { addCompany(0); });
    main.setCommandHandler(Command::NewFiscalYear, [addCompany] { addCompany(1); });
    main.setCommandHandler(Command::BasicData, [&main] {
        BasicDataDialog dialog(main.organisatie(), &main);
        dialog.exec();
    });
    main.setCommandHandler(Command::Models, [&main, &kormelan] {
        // Opening the four documents takes a moment; the user works the dialog with the arrow.
        std::unique_ptr<ModelAdjustmentDialog> dialog;
        {
            WaitCursor wait;
            dialog = std::make_unique<ModelAdjustmentDialog>(kormelan, &main);
        }
        dialog->setPrompter(&main.prompter());
        dialog->exec();
    });
    main.setCommandHandler(Command::Options, [&main] {
        OptionsDialog dialog(main, &main);
        dialog.exec();
    });
    main.runWelcomeDialog = [&main] {
        WelcomeDialog dialog(&main);
        dialog.exec();
    };
    main.runBasicDataDialog = [&main](bool firstRun) {
        BasicDataDialog dialog(main.organisatie(), &main);
        dialog.setCancelAllowed(!firstRun);
        dialog.exec();
    };
    main.setCommandHandler(Command::OpenCompany, [&kormelan] {
        OpenCompanyDialog(kormelan, GuiPrompter::instance());
    });
    main.setCommandHandler(Command::ImportParadox, [&main, &kormelan] {
        // The progress window of the program, through the main data module.
        runParadoxImport(main.prompter(), kormelan.progress(), [&main](const QString& caption) {
            return QFileDialog::getExistingDirectory(&main, caption);
        });
    });
    main.setCommandHandler(Command::KvkGegevens, [&main, &kormelan] {
        ChamberDistrictsWindow::Open(main, kormelan);
    });
    main.setCommandHandler(Command::Save, [] {
        if (CompanyWindow* company = CompanyWindow::instance())
            company->SaveCompanyMessage();
    });
    main.setCommandHandler(Command::DeleteFiscalYear, [] {
        closeEntryWindows();
        if (CompanyWindow* company = CompanyWindow::instance())
            company->DeleteFiscalYear();
    });
    // From the company window the print run; from an entry window the preview of its document.
    const auto printActive = [&main](bool pdf) {
        QMdiSubWindow* active = main.MDIClient()->activeSubWindow();
        CompanyWindow* company = CompanyWindow::instance();
        if (!active || !company)
            return;
        if (active->widget() == company)
            company->PrintRun(company->CurrentBoekjaar(), pdf);
        else if (qobject_cast<BalanceWindow*>(active->widget()))
            company->PreviewBalance(company->CurrentBoekjaar());
        else if (qobject_cast<ProfitLossWindow*>(active->widget()))
            company->PreviewProfitLoss(company->CurrentBoekjaar());
    };
    main.setCommandHandler(Command::Print, [printActive] { printActive(false); });
    main.setCommandHandler(Command::ExportPdf, [printActive] { printActive(true); });
    // The company row moved: what the commands act on may have gone or come.
    QObject::connect(&kormelan, &MainDataModule::editCommandsChanged, &main,
                     [&main] { main.UpdateCommandStates(); });
}
