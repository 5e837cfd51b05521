#include "filing/ValuationLines.h"

namespace ValuationLines {

QString sql() {
    return QStringLiteral(
        "SELECT Grootboekrekening.\"Groepsnaam\" AS \"Groep\", Grootboekrekening.\"Omschrijving\" AS "
        "\"Rekening\", Balans.\"Saldo\", BalansVorig.\"Saldo\" AS \"Saldo_1\", Balans.\"PM\" "
        "FROM \"Balans\" Balans "
        "JOIN \"Balans\" BalansVorig ON BalansVorig.\"Bedrijfsnummer\" = Balans.\"Bedrijfsnummer\" "
        "AND BalansVorig.\"Boekjaar\" = Balans.\"Boekjaar\" - 1 "
        "AND BalansVorig.\"Rekeningnummer\" = Balans.\"Rekeningnummer\" "
        "JOIN \"Rekening\" Grootboekrekening ON Balans.\"Rekeningnummer\" = "
        "Grootboekrekening.\"Rekeningnummer\" "
        "WHERE Grootboekrekening.\"Type\" = 'Balans' "
        "AND (Balans.\"Saldo\" IS NOT NULL OR BalansVorig.\"Saldo\" IS NOT NULL) "
        "AND ((Balans.\"Saldo\" > 0 OR BalansVorig.\"Saldo\" > 0) "
        "OR (Balans.\"Saldo\" = 0 AND Balans.\"PM\" = TRUE)) "
        "AND Balans.\"Bedrijfsnummer\" = :Bedrijfsnummer AND Balans.\"Boekjaar\" = :Boekjaar");
}

} // namespace ValuationLines
