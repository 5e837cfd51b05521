#include "forms/BalanceSheetQueries.h"

namespace BalansSql {

QString bedrijfQR() {
    return QStringLiteral(
        "SELECT Bedrijf.*, BedrijfVorig.\"Eind boekjaar\" AS \"Eind boekjaar_1\" "
        "FROM \"Bedrijf\" Bedrijf LEFT JOIN \"Bedrijf\" BedrijfVorig "
        "ON BedrijfVorig.\"Bedrijfsnummer\" = Bedrijf.\"Bedrijfsnummer\" "
        "AND BedrijfVorig.\"Boekjaar\" = Bedrijf.\"Boekjaar\" - 1 "
        "WHERE Bedrijf.\"Bedrijfsnummer\" = :Bedrijfsnummer AND Bedrijf.\"Boekjaar\" = :Boekjaar "
        "AND EXISTS (SELECT 1 FROM \"Balans\" Balans WHERE Balans.\"Bedrijfsnummer\" = "
        "Bedrijf.\"Bedrijfsnummer\" AND Balans.\"Boekjaar\" = Bedrijf.\"Boekjaar\")");
}

QString lines(const QString& extraColumns, const QString& condition) {
    return QStringLiteral(
               "SELECT Balans.\"Rekeningnummer\", Balans.\"Boekjaar\", Balans.\"Bedrijfsnummer\", "
               "%1 Balans.\"PM\", Balans.\"Saldo\", BalansVorig.\"Saldo\" AS \"Saldo_1\", "
               "Rekening.\"Volgnummer\" "
               "FROM \"Balans\" Balans "
               "JOIN \"Balans\" BalansVorig ON BalansVorig.\"Bedrijfsnummer\" = "
               "Balans.\"Bedrijfsnummer\" "
               "AND BalansVorig.\"Boekjaar\" = Balans.\"Boekjaar\" - 1 "
               "AND BalansVorig.\"Rekeningnummer\" = Balans.\"Rekeningnummer\" "
               "JOIN \"Rekening\" Rekening ON Rekening.\"Rekeningnummer\" = "
               "Balans.\"Rekeningnummer\" "
               "WHERE (%2) AND Balans.\"Bedrijfsnummer\" = :Bedrijfsnummer "
               "AND Balans.\"Boekjaar\" = :Boekjaar "
               "AND ((Balans.\"Saldo\" <> 0 OR BalansVorig.\"Saldo\" <> 0) "
               "OR (COALESCE(Balans.\"Saldo\", 0) = 0 AND Balans.\"PM\" = TRUE)) "
               "ORDER BY Rekening.\"Volgnummer\"")
        .arg(extraColumns, condition);
}

} // namespace BalansSql
