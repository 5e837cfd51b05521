#include "forms/CoverSheet.h"

CoverSheet::CoverSheet(Database& db)
    : ReportForm(db, QStringLiteral("TQRVoorblad"), QStringLiteral("Voorblad")),
      VoorbladQR(setMasterQuery(
          QStringLiteral("VoorbladQR"),
          QStringLiteral(
              "SELECT Bedrijf.\"Bedrijfsnaam\", Bedrijf.\"Rechtsvorm\", Bedrijf.\"Plaats\", "
              "Bedrijf.\"Boekjaar\", Bedrijf.\"Datum Ledenvergadering\", "
              "Bedrijf.\"Naam directeur\", Bedrijf.\"KVK registratienummer\" "
              "FROM \"Bedrijf\" Bedrijf WHERE Bedrijf.\"Bedrijfsnummer\" = :Bedrijfsnummer "
              "AND Bedrijf.\"Boekjaar\" = :Boekjaar"))),
      DirecteurQR(addQuery(QStringLiteral("DirecteurQR"),
                           QStringLiteral("SELECT Directeur.\"Naam\" FROM \"Directeur\" Directeur "
                                          "WHERE Directeur.\"Bedrijfsnummer\" = :Bedrijfsnummer "
                                          "AND Directeur.\"Boekjaar\" = :Boekjaar "
                                          "ORDER BY Directeur.\"Volgnummer\""))) {
    marginsMm = {10, 10, 10, 10};
    Band& page = detail();
    page.memo(0, 0, {QStringLiteral("KORMELANSJAARVERSLAG {VoorbladQR.Boekjaar}")})
        .bold()
        .size(16)
        .at(70);
    page.memo(0, 0,
              {QStringLiteral("Van {VoorbladQR.Bedrijfsnaam} {VoorbladQR.Rechtsvorm}"),
               QStringLiteral("Gevestigd te {VoorbladQR.Plaats}"),
               QStringLiteral("KVK registratienummer: {VoorbladQR.KVK registratienummer}")})
        .size(12)
        .at(90);
    page.memo(0, 0,
              {QStringLiteral("Vastgesteld door de Algemene Vergadering van Aandeelhouders d.d. "
                              "{VoorbladQR.Datum Ledenvergadering}.")})
        .at(200);
    page.label(0, 90, QStringLiteral("Directeur:")).bold().at(240);
    page.label(95, 90, QStringLiteral("Handtekening:")).bold().at(240);
    page.height(240 + kLineHeight + 3);

    auto& directors = addSubDetail(DirecteurQR, QStringLiteral("DirecteurQR"));
    directors.printIfEmpty = true;
    directors.detail().expr(0, 90, QStringLiteral("DirecteurQR.Naam"));
    directors.detail().rule(95, 70, Printable::RuleStyle::Dotted, kLineHeight - 0.5);
    directors.detail().height(kLineHeight + 4);
}
