#pragma once

#include "figures/ProfitLossData.h"
#include "shell/FiscalYearWindow.h"

#include <functional>

class FiguresGrid;
class Prompter;
class TMDIMainForm;

// The profit-and-loss entry window: a company-year's lines beside the prior year's. One at a time.
class TResRekForm : public TBoekjaarForm {
    Q_OBJECT
public:
    // Opens the profit-and-loss account of a company-year, generating it after asking when a
    // year lacks one; an existing window is brought forward instead. Returns the window, if any.
    static TResRekForm* Open(TMDIMainForm& main, TResRekDM& resRek, int company, int year,
                             const QString& companyName, const QString& legalForm,
                             const std::function<void()>& markStepDone, Prompter& prompter);
    static TResRekForm* instance();

    TResRekForm(QMdiArea* area, TResRekDM& resRek, Prompter& prompter);
    ~TResRekForm() override;

    void SetCaptions(int year, const QString& bedrijfsnaam, const QString& rechtsvorm);

    FiguresGrid& figures() const { return *figures_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowCurrentLine();

    TResRekDM& resRek_;
    FiguresGrid* figures_;
};
