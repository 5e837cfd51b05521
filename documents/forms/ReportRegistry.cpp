#include "forms/ReportRegistry.h"

#include "forms/SmallBalanceSheet.h"
#include "forms/MediumBalanceSheet.h"
#include "forms/ProfitAndLoss.h"
#include "forms/CoverSheet.h"

#include <functional>
#include <map>

namespace KormelanDocuments {

namespace {

using Factory = std::function<std::unique_ptr<TKormelanReport>(Database&)>;

template <typename T> Factory make() {
    return [](Database& db) { return std::make_unique<T>(db); };
}

// One line per report form.
const std::map<QString, Factory>& factories() {
    static const std::map<QString, Factory> all = {
        {QStringLiteral("TQRBalansKlein"), make<TQRBalansKlein>()},
        {QStringLiteral("TQRBalansMiddelgroot"), make<TQRBalansMiddelgroot>()},
        {QStringLiteral("TQRResRek"), make<TQRResRek>()},
        {QStringLiteral("TQRVoorblad"), make<TQRVoorblad>()},
    };
    return all;
}

} // namespace

std::unique_ptr<TKormelanReport> createReport(const QString& className, Database& db) {
    auto it = factories().find(className);
    return it == factories().end() ? nullptr : it->second(db);
}

QStringList reportClasses() {
    QStringList names;
    for (const auto& [name, factory] : factories())
        names << name;
    return names;
}

} // namespace KormelanDocuments
