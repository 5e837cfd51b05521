#include "Company.h"

#include "core/Prompter.h"

// The previews arrive with the report engine; until then every part answers that its report
// is still being made.
namespace {
const QString kReportPending = QStringLiteral("Aan het rapport voor dit onderdeel wordt nog gewerkt");
}

void TCompanyForm::PreviewBalance(int /*year*/) { prompter().warning(kReportPending); }

void TCompanyForm::PreviewProfitLoss(int /*year*/) { prompter().warning(kReportPending); }

void TCompanyForm::PreviewDocumentPart(const QString& /*reportClass*/) { prompter().warning(kReportPending); }
