#include "filing/ValuationLines.h"

#include "figures/TwoYearSql.h"

namespace ValuationLines {

QString sql() {
    return TwoYearSql::lines(
        {.table = QStringLiteral("Balans"),
         .columns = {QStringLiteral("Rekening.\"Groepsnaam\" AS \"Groep\""),
                     QStringLiteral("Rekening.\"Omschrijving\" AS \"Rekening\""),
                     QStringLiteral("Balans.\"Saldo\""),
                     QStringLiteral("BalansVorig.\"Saldo\" AS \"Saldo_1\""),
                     QStringLiteral("Balans.\"PM\"")},
         .condition = QStringLiteral(
             "Rekening.\"Type\" = 'Balans' "
             "AND (Balans.\"Saldo\" IS NOT NULL OR BalansVorig.\"Saldo\" IS NOT NULL) "
             "AND ((Balans.\"Saldo\" > 0 OR BalansVorig.\"Saldo\" > 0) "
             "OR (Balans.\"Saldo\" = 0 AND Balans.\"PM\" = TRUE))")});
}

} // namespace ValuationLines
