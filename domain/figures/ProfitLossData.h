#pragma once

#include "figures/ProfitLossNotesData.h"
#include "figures/TwoYearFigures.h"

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

    // The notes to the profit-and-loss account that the notes wizard enters.
    ProfitLossNotesData& Notes() { return notes_; }
    bool ToeResRekExists(int company, int year);
    void DeleteResRek(int company, int year);
    void DeleteToeResRek(int company, int year);

private:
    MainDataModule& kormelan_;
    TwoYearFigures lines_;
    ProfitLossNotesData notes_;

public:
    Query& ResRekOfCompanyQR;
    Query& RekeningLookupQR;
    Query& HiatenInResRekQR;
    Query& ResRekQR;
    UpdateStatement& ResRekDitJaarUS;
    UpdateStatement& ResRekVorigJaarUS;
    Query& DeleteResRekQR;
    Query ToeResRekExistsQR;
    Query DeleteToeResRekQR;
};
