/*
 * Connects the commands of the main window to the dialogs, child windows and company actions
 * behind them. wireCommands runs at start-up, before the company window exists, and only stores
 * handlers; the work happens when the main window calls one. Handlers that act on the company or
 * entry windows look up the current instance at that moment and skip the step when there is none.
 */
#include "Commands.h"

#include "ConfDlg.h"
#include "MDIMain.h"
#include "Options.h"
#include "Welcome.h"
#include "companies/Company.h"
#include "companies/KVK.h"
#include "companies/SearchDlg.h"
#include "core/KorDM.h"
#include "GuiPrompter.h"
#include "entry/BalansFrm.h"
#include "entry/ResRekFrm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

// The handlers keep references to main and kormelan, so both must outlive any later call.
void wireCommands(TMDIMainForm& main, TKormelanDM& kormelan) {
    using Command = TMDIMainForm::Command;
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
        // The flag turns around here: firstRun true means cancelling is not allowed.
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
        // The entry windows show figures of the year that is about to go.
        if (TBalansForm* balans = TBalansForm::instance())
            balans->close();
        if (TResRekForm* resRek = TResRekForm::instance())
            resRek->close();
        if (TCompanyForm* company = TCompanyForm::instance())
            company->DeleteFiscalYear();
    });
    // Printing from an entry window previews its document; the company window's print run
    // joins here with its own handler.
    const auto printActive = [&main] {
        QMdiSubWindow* active = main.MDIClient()->activeSubWindow();
        TCompanyForm* company = TCompanyForm::instance();
        // Without an active child window or a company window there is no document or year to
        // preview.
        if (!active || !company)
            return;
        // qobject_cast gives null for another window type, so with any other window in front
        // nothing is previewed.
        if (qobject_cast<TBalansForm*>(active->widget()))
            company->PreviewBalance(company->CurrentBoekjaar());
        else if (qobject_cast<TResRekForm*>(active->widget()))
            company->PreviewProfitLoss(company->CurrentBoekjaar());
    };
    main.setCommandHandler(Command::Print, printActive);
    main.setCommandHandler(Command::ExportPdf, printActive);
}
