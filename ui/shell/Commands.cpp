#include "shell/Commands.h"

#include "shell/BasicDataDialog.h"
#include "shell/MainWindow.h"
#include "shell/OptionsDialog.h"
#include "shell/WelcomeDialog.h"
#include "companies/NewCompanyWizard.h"
#include "companies/CompanyWindow.h"
#include "companies/ChamberDistrictsWindow.h"
#include "companies/SearchDialog.h"
#include "MainDataModule.h"
#include "shell/GuiPrompter.h"
#include "entry/BalanceWindow.h"
#include "entry/ProfitLossWindow.h"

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

void wireCommands(MainWindow& main, MainDataModule& kormelan) {
    using Command = MainWindow::Command;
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
}
