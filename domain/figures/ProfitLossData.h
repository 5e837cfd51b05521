#pragma once

#include "figures/TwoYearFigures.h"

class TKormelanDM;

// The profit-and-loss figures of a company-year beside the prior year's.
class TResRekDM : public QObject {
    Q_OBJECT
public:
    explicit TResRekDM(TKormelanDM& kormelan, QObject* parent = nullptr);
    ~TResRekDM() override;
    static TResRekDM* instance();

    bool ResRekExists(int company, int year);
    void GenerateResRek(int company, int year);
    void OpenResRek(int company, int year);
    void CloseResRek();
    void ApplyResRekUpdates();

    bool ToeResRekExists(int company, int year);
    void DeleteResRek(int company, int year);
    void DeleteToeResRek(int company, int year);

private:
    TKormelanDM& kormelan_;
    TwoYearFigures lines_;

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
