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
    if (TBalansForm* balans = TBalansForm::instance())
        balans->closeChild();
    if (TResRekForm* resRek = TResRekForm::instance())
        resRek->closeChild();
}

} // namespace

void wireCommands(TMDIMainForm& main, TKormelanDM& kormelan) {
    using Command = TMDIMainForm::Command;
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
        TConfigDialog dialog(main.organisatie(), &main);
        dialog.exec();
    });
    main.setCommandHandler(Command::Options, [&main] {
        TOptionsDialog dialog(main, &main);
        dialog.exec();
    });
    main.runWelcomeDialog = [&main] {
        TWelcomeDlg dialog(&main);
        dialog.exec();
    };
    main.runBasicDataDialog = [&main](bool firstRun) {
        TConfigDialog dialog(main.organisatie(), &main);
        dialog.setCancelAllowed(!firstRun);
        dialog.exec();
    };
    main.setCommandHandler(Command::OpenCompany, [&kormelan] {
        OpenCompanyDialog(kormelan, GuiPrompter::instance());
    });
    main.setCommandHandler(Command::KvkGegevens, [&main, &kormelan] {
        TKVKForm::Open(main, kormelan);
    });
    main.setCommandHandler(Command::Save, [] {
        if (TCompanyForm* company = TCompanyForm::instance())
            company->SaveCompanyMessage();
    });
    main.setCommandHandler(Command::DeleteFiscalYear, [] {
        closeEntryWindows();
        if (TCompanyForm* company = TCompanyForm::instance())
            company->DeleteFiscalYear();
    });
    // From the company window the print run; from an entry window the preview of its document.
    const auto printActive = [&main](bool pdf) {
        QMdiSubWindow* active = main.MDIClient()->activeSubWindow();
        TCompanyForm* company = TCompanyForm::instance();
        if (!active || !company)
            return;
        if (active->widget() == company)
            company->PrintRun(company->CurrentBoekjaar(), pdf);
        else if (qobject_cast<TBalansForm*>(active->widget()))
            company->PreviewBalance(company->CurrentBoekjaar());
        else if (qobject_cast<TResRekForm*>(active->widget()))
            company->PreviewProfitLoss(company->CurrentBoekjaar());
    };
    main.setCommandHandler(Command::Print, [printActive] { printActive(false); });
    main.setCommandHandler(Command::ExportPdf, [printActive] { printActive(true); });
}
