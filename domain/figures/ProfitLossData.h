#pragma once

#include "figures/ProfitLossNotesData.h"
#include "figures/TwoYearFigures.h"

#include <QSet>

class MainDataModule;

// The profit-and-loss figures of a company-year beside the prior year's.
class ProfitLossData : public QObject {
    Q_OBJECT
public:
    explicit ProfitLossData(MainDataModule& kormelan, QObject* parent = nullptr);
    ~ProfitLossData() override;
    static ProfitLossData* instance();

    bool ResRekExists(int company, int year);
    void GenerateResRek(int company, int year);
    void OpenResRek(int company, int year);
    void CloseResRek();
    void ApplyResRekUpdates();

    // The net result of the open view: income lines minus expense lines, of the year and of
    // the prior year; an empty amount counts as 0.
    struct NetResults {
        qint64 year = 0, priorYear = 0;
    };
    NetResults NetResult();
    // +1 for an income line of the open view, -1 for an expense line.
    int LineSign(int row);

    // The notes to the profit-and-loss account that the notes wizard enters.
    ProfitLossNotesData& Notes() { return notes_; }
    bool ToeResRekExists(int company, int year);
    void DeleteResRek(int company, int year);
    void DeleteToeResRek(int company, int year);

private:
    MainDataModule& kormelan_;
    TwoYearFigures lines_;
    QSet<int> expenseLines_; // read once: the chart does not change while the program runs
    const QSet<int>& expenseLines();
    ProfitLossNotesData notes_;

public:
    Query& ResRekOfCompanyQR;
    Query& RekeningLookupQR;
    Query& HiatenInResRekQR;
    Query& ResRekQR;
    Query& DeleteResRekQR;
    Query ToeResRekExistsQR;
    Query DeleteToeResRekQR;
    Query ExpenseLinesQR;
};
