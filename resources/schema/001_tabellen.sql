-- Kormelan database, schema version 1: the fourteen tables.
-- Field rules are checked again here, so nothing can be stored that the program would refuse.

CREATE TABLE "Bedrijf" (
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Boekjaar" SMALLINT NOT NULL DEFAULT 2015
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767 AND "Boekjaar" BETWEEN 1900 AND 2025)),
    "Clientnummer" VARCHAR(10) NOT NULL
        CHECK ("Clientnummer" IS NULL OR (length("Clientnummer") BETWEEN 1 AND 10)),
    "Bedrijfsnaam" VARCHAR(50) NOT NULL
        CHECK ("Bedrijfsnaam" IS NULL OR (length("Bedrijfsnaam") BETWEEN 1 AND 50)),
    "Rechtsvorm" VARCHAR(4) DEFAULT 'B.V.'
        CHECK ("Rechtsvorm" IS NULL OR (length("Rechtsvorm") BETWEEN 1 AND 4)),
    "Adres" VARCHAR(50) NOT NULL
        CHECK ("Adres" IS NULL OR (length("Adres") BETWEEN 1 AND 50)),
    "Postcode" VARCHAR(7)
        CHECK ("Postcode" IS NULL OR (length("Postcode") BETWEEN 1 AND 7)),
    "Plaats" VARCHAR(50) NOT NULL
        CHECK ("Plaats" IS NULL OR (length("Plaats") BETWEEN 1 AND 50)),
    "Telefoonnummer" VARCHAR(17)
        CHECK ("Telefoonnummer" IS NULL OR (length("Telefoonnummer") BETWEEN 1 AND 17)),
    "Faxnummer" VARCHAR(17)
        CHECK ("Faxnummer" IS NULL OR (length("Faxnummer") BETWEEN 1 AND 17)),
    "E-Mail" VARCHAR(50)
        CHECK ("E-Mail" IS NULL OR (length("E-Mail") BETWEEN 1 AND 50)),
    "KVK district" VARCHAR(50) NOT NULL
        CHECK ("KVK district" IS NULL OR (length("KVK district") BETWEEN 1 AND 50)),
    "KVK registratienummer" VARCHAR(13) NOT NULL
        CHECK ("KVK registratienummer" IS NULL OR (length("KVK registratienummer") BETWEEN 1 AND 13)),
    "Omvang" VARCHAR(40) NOT NULL
        CHECK ("Omvang" IS NULL OR (length("Omvang") BETWEEN 1 AND 40)),
    "Deponeert" BOOLEAN NOT NULL
        CHECK ("Deponeert" IS NULL OR ("Deponeert" IN (0, 1))),
    "Geconsolideerd in" INTEGER
        CHECK ("Geconsolideerd in" IS NULL OR (typeof("Geconsolideerd in") = 'integer' AND "Geconsolideerd in" BETWEEN -2147483648 AND 2147483647)),
    "Soort consolidatie" VARCHAR(15) NOT NULL
        CHECK ("Soort consolidatie" IS NULL OR (length("Soort consolidatie") BETWEEN 1 AND 15)),
    "% kapitaalverschaffing" SMALLINT
        CHECK ("% kapitaalverschaffing" IS NULL OR (typeof("% kapitaalverschaffing") = 'integer' AND "% kapitaalverschaffing" BETWEEN -32768 AND 32767 AND "% kapitaalverschaffing" BETWEEN 1 AND 100)),
    "Begin boekjaar" DATE NOT NULL
        CHECK ("Begin boekjaar" IS NULL OR ("Begin boekjaar" IS date("Begin boekjaar", '+0 days'))),
    "Eind boekjaar" DATE NOT NULL
        CHECK ("Eind boekjaar" IS NULL OR ("Eind boekjaar" IS date("Eind boekjaar", '+0 days'))),
    "Gemiddeld aantal werkn" SMALLINT
        CHECK ("Gemiddeld aantal werkn" IS NULL OR (typeof("Gemiddeld aantal werkn") = 'integer' AND "Gemiddeld aantal werkn" BETWEEN -32768 AND 32767)),
    "Naam voorzitter" VARCHAR(50) NOT NULL
        CHECK ("Naam voorzitter" IS NULL OR (length("Naam voorzitter") BETWEEN 1 AND 50)),
    "Naam secretaris" VARCHAR(50)
        CHECK ("Naam secretaris" IS NULL OR (length("Naam secretaris") BETWEEN 1 AND 50)),
    "Datum Ledenvergadering" DATE
        CHECK ("Datum Ledenvergadering" IS NULL OR ("Datum Ledenvergadering" IS date("Datum Ledenvergadering", '+0 days'))),
    "Resultaat" INTEGER
        CHECK ("Resultaat" IS NULL OR (typeof("Resultaat") = 'integer' AND "Resultaat" BETWEEN -2147483648 AND 2147483647)),
    "Toevoeging ov res" INTEGER
        CHECK ("Toevoeging ov res" IS NULL OR (typeof("Toevoeging ov res") = 'integer' AND "Toevoeging ov res" BETWEEN -2147483648 AND 2147483647)),
    "Dividenduitkering" INTEGER
        CHECK ("Dividenduitkering" IS NULL OR (typeof("Dividenduitkering") = 'integer' AND "Dividenduitkering" BETWEEN -2147483648 AND 2147483647)),
    "Naam directeur" VARCHAR(50)
        CHECK ("Naam directeur" IS NULL OR (length("Naam directeur") BETWEEN 1 AND 50)),
    PRIMARY KEY ("Bedrijfsnummer", "Boekjaar"),
    CHECK ("Eind boekjaar" > "Begin boekjaar"),
    CHECK ("Deponeert" = 1 OR COALESCE("Geconsolideerd in", 0) <> 0),
    CHECK ("Geconsolideerd in" IS NULL OR "Geconsolideerd in" <> "Bedrijfsnummer")
);

CREATE TABLE "Directeur" (
    "Volgnummer" INTEGER PRIMARY KEY AUTOINCREMENT,
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Naam" VARCHAR(50) NOT NULL
        CHECK ("Naam" IS NULL OR (length("Naam") BETWEEN 1 AND 50))
);

CREATE TABLE "Rekening" (
    "Rekeningnummer" INTEGER NOT NULL
        CHECK ("Rekeningnummer" IS NULL OR (typeof("Rekeningnummer") = 'integer' AND "Rekeningnummer" BETWEEN -2147483648 AND 2147483647)),
    "Omschrijving" VARCHAR(60) NOT NULL
        CHECK ("Omschrijving" IS NULL OR (length("Omschrijving") BETWEEN 1 AND 60)),
    "Zijde" VARCHAR(6)
        CHECK ("Zijde" IS NULL OR (length("Zijde") BETWEEN 1 AND 6)),
    "Type" VARCHAR(40) NOT NULL
        CHECK ("Type" IS NULL OR (length("Type") BETWEEN 1 AND 40)),
    "Groepsnaam" VARCHAR(40)
        CHECK ("Groepsnaam" IS NULL OR (length("Groepsnaam") BETWEEN 1 AND 40)),
    "Categorie" VARCHAR(30)
        CHECK ("Categorie" IS NULL OR (length("Categorie") BETWEEN 1 AND 30)),
    "Omvang1" VARCHAR(40)
        CHECK ("Omvang1" IS NULL OR (length("Omvang1") BETWEEN 1 AND 40)),
    "Omvang2" VARCHAR(40)
        CHECK ("Omvang2" IS NULL OR (length("Omvang2") BETWEEN 1 AND 40)),
    "Omvang3" VARCHAR(40)
        CHECK ("Omvang3" IS NULL OR (length("Omvang3") BETWEEN 1 AND 40)),
    "Omvang4" VARCHAR(40)
        CHECK ("Omvang4" IS NULL OR (length("Omvang4") BETWEEN 1 AND 40)),
    "Volgnummer" INTEGER
        CHECK ("Volgnummer" IS NULL OR (typeof("Volgnummer") = 'integer' AND "Volgnummer" BETWEEN -2147483648 AND 2147483647)),
    PRIMARY KEY ("Rekeningnummer")
);

CREATE TABLE "Balans" (
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Bedrijfsnummer" INTEGER NOT NULL DEFAULT 0
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Rekeningnummer" INTEGER NOT NULL
        CHECK ("Rekeningnummer" IS NULL OR (typeof("Rekeningnummer") = 'integer' AND "Rekeningnummer" BETWEEN -2147483648 AND 2147483647)),
    "Saldo" INTEGER
        CHECK ("Saldo" IS NULL OR (typeof("Saldo") = 'integer' AND "Saldo" BETWEEN -2147483648 AND 2147483647)),
    "PM" BOOLEAN
        CHECK ("PM" IS NULL OR ("PM" IN (0, 1))),
    PRIMARY KEY ("Boekjaar", "Bedrijfsnummer", "Rekeningnummer")
);

CREATE TABLE "ResRek" (
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Bedrijfsnummer" INTEGER NOT NULL DEFAULT 0
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Rekeningnummer" INTEGER NOT NULL
        CHECK ("Rekeningnummer" IS NULL OR (typeof("Rekeningnummer") = 'integer' AND "Rekeningnummer" BETWEEN -2147483648 AND 2147483647)),
    "Saldo" INTEGER
        CHECK ("Saldo" IS NULL OR (typeof("Saldo") = 'integer' AND "Saldo" BETWEEN -2147483648 AND 2147483647)),
    PRIMARY KEY ("Boekjaar", "Bedrijfsnummer", "Rekeningnummer")
);

CREATE TABLE "Toebal" (
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "GK TBV WR" INTEGER
        CHECK ("GK TBV WR" IS NULL OR (typeof("GK TBV WR") = 'integer' AND "GK TBV WR" BETWEEN -2147483648 AND 2147483647)),
    "Genotsrechten" TEXT,
    "Vorderingen > 1 jaar" INTEGER
        CHECK ("Vorderingen > 1 jaar" IS NULL OR (typeof("Vorderingen > 1 jaar") = 'integer' AND "Vorderingen > 1 jaar" BETWEEN -2147483648 AND 2147483647)),
    "Groepsmaatschappijen" INTEGER
        CHECK ("Groepsmaatschappijen" IS NULL OR (typeof("Groepsmaatschappijen") = 'integer' AND "Groepsmaatschappijen" BETWEEN -2147483648 AND 2147483647)),
    "Deelnemingen" INTEGER
        CHECK ("Deelnemingen" IS NULL OR (typeof("Deelnemingen") = 'integer' AND "Deelnemingen" BETWEEN -2147483648 AND 2147483647)),
    "Overlopende activa" INTEGER
        CHECK ("Overlopende activa" IS NULL OR (typeof("Overlopende activa") = 'integer' AND "Overlopende activa" BETWEEN -2147483648 AND 2147483647)),
    "Tot gew aandelen" INTEGER
        CHECK ("Tot gew aandelen" IS NULL OR (typeof("Tot gew aandelen") = 'integer' AND "Tot gew aandelen" BETWEEN -2147483648 AND 2147483647)),
    "Tot prt aandelen" INTEGER
        CHECK ("Tot prt aandelen" IS NULL OR (typeof("Tot prt aandelen") = 'integer' AND "Tot prt aandelen" BETWEEN -2147483648 AND 2147483647)),
    "Gepl gew aandelen" INTEGER
        CHECK ("Gepl gew aandelen" IS NULL OR (typeof("Gepl gew aandelen") = 'integer' AND "Gepl gew aandelen" BETWEEN -2147483648 AND 2147483647)),
    "Gepl prt aandelen" INTEGER
        CHECK ("Gepl prt aandelen" IS NULL OR (typeof("Gepl prt aandelen") = 'integer' AND "Gepl prt aandelen" BETWEEN -2147483648 AND 2147483647)),
    "Gepl BJ gew aandelen" INTEGER
        CHECK ("Gepl BJ gew aandelen" IS NULL OR (typeof("Gepl BJ gew aandelen") = 'integer' AND "Gepl BJ gew aandelen" BETWEEN -2147483648 AND 2147483647)),
    "Gepl BJ prt aandelen" INTEGER
        CHECK ("Gepl BJ prt aandelen" IS NULL OR (typeof("Gepl BJ prt aandelen") = 'integer' AND "Gepl BJ prt aandelen" BETWEEN -2147483648 AND 2147483647)),
    "Stukprijs gew aandelen" REAL
        CHECK ("Stukprijs gew aandelen" IS NULL OR (typeof("Stukprijs gew aandelen") IN ('real', 'integer'))),
    "Stukprijs prt aandelen" REAL
        CHECK ("Stukprijs prt aandelen" IS NULL OR (typeof("Stukprijs prt aandelen") IN ('real', 'integer'))),
    "Eigen aandelen" INTEGER
        CHECK ("Eigen aandelen" IS NULL OR (typeof("Eigen aandelen") = 'integer' AND "Eigen aandelen" BETWEEN -2147483648 AND 2147483647)),
    "In pand genomen aandelen" TEXT,
    "Ingehouden winst" INTEGER
        CHECK ("Ingehouden winst" IS NULL OR (typeof("Ingehouden winst") = 'integer' AND "Ingehouden winst" BETWEEN -2147483648 AND 2147483647)),
    "Saldo gewone aandelen" INTEGER
        CHECK ("Saldo gewone aandelen" IS NULL OR (typeof("Saldo gewone aandelen") = 'integer' AND "Saldo gewone aandelen" BETWEEN -2147483648 AND 2147483647)),
    "Saldo prioriteitsaandelen" INTEGER
        CHECK ("Saldo prioriteitsaandelen" IS NULL OR (typeof("Saldo prioriteitsaandelen") = 'integer' AND "Saldo prioriteitsaandelen" BETWEEN -2147483648 AND 2147483647)),
    "Beschr voorzieningen" TEXT,
    "Langlopende schulden > 5" INTEGER
        CHECK ("Langlopende schulden > 5" IS NULL OR (typeof("Langlopende schulden > 5") = 'integer' AND "Langlopende schulden > 5" BETWEEN -2147483648 AND 2147483647)),
    "Gemiddelde rentevoet" REAL
        CHECK ("Gemiddelde rentevoet" IS NULL OR (typeof("Gemiddelde rentevoet") IN ('real', 'integer') AND "Gemiddelde rentevoet" BETWEEN 0 AND 100)),
    "Zekerheden" INTEGER
        CHECK ("Zekerheden" IS NULL OR (typeof("Zekerheden") = 'integer' AND "Zekerheden" BETWEEN -2147483648 AND 2147483647)),
    "Waarborgverplichtingen" INTEGER
        CHECK ("Waarborgverplichtingen" IS NULL OR (typeof("Waarborgverplichtingen") = 'integer' AND "Waarborgverplichtingen" BETWEEN -2147483648 AND 2147483647)),
    "Vorm" TEXT,
    PRIMARY KEY ("Boekjaar", "Bedrijfsnummer")
);

CREATE TABLE "ToebalDetail" (
    "Categorie" VARCHAR(40) NOT NULL
        CHECK ("Categorie" IS NULL OR (length("Categorie") BETWEEN 1 AND 40)),
    "Rekeningnummer" SMALLINT NOT NULL
        CHECK ("Rekeningnummer" IS NULL OR (typeof("Rekeningnummer") = 'integer' AND "Rekeningnummer" BETWEEN -32768 AND 32767)),
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Saldo" INTEGER
        CHECK ("Saldo" IS NULL OR (typeof("Saldo") = 'integer' AND "Saldo" BETWEEN -2147483648 AND 2147483647)),
    "Vorm" TEXT,
    PRIMARY KEY ("Bedrijfsnummer", "Boekjaar", "Rekeningnummer", "Categorie")
);

CREATE TABLE "ToeResRek" (
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Netto-omzetmutatie" SMALLINT
        CHECK ("Netto-omzetmutatie" IS NULL OR (typeof("Netto-omzetmutatie") = 'integer' AND "Netto-omzetmutatie" BETWEEN -32768 AND 32767)),
    "Lonen en salarissen" INTEGER
        CHECK ("Lonen en salarissen" IS NULL OR (typeof("Lonen en salarissen") = 'integer' AND "Lonen en salarissen" BETWEEN -2147483648 AND 2147483647)),
    "Pensioenlasten" INTEGER
        CHECK ("Pensioenlasten" IS NULL OR (typeof("Pensioenlasten") = 'integer' AND "Pensioenlasten" BETWEEN -2147483648 AND 2147483647)),
    "Overige sociale lasten" INTEGER
        CHECK ("Overige sociale lasten" IS NULL OR (typeof("Overige sociale lasten") = 'integer' AND "Overige sociale lasten" BETWEEN -2147483648 AND 2147483647)),
    "Pers Kstn Bestuurders" INTEGER
        CHECK ("Pers Kstn Bestuurders" IS NULL OR (typeof("Pers Kstn Bestuurders") = 'integer' AND "Pers Kstn Bestuurders" BETWEEN -2147483648 AND 2147483647)),
    "Pers Kstn Commisarissen" INTEGER
        CHECK ("Pers Kstn Commisarissen" IS NULL OR (typeof("Pers Kstn Commisarissen") = 'integer' AND "Pers Kstn Commisarissen" BETWEEN -2147483648 AND 2147483647)),
    "Groepsmaatschappijen" INTEGER
        CHECK ("Groepsmaatschappijen" IS NULL OR (typeof("Groepsmaatschappijen") = 'integer' AND "Groepsmaatschappijen" BETWEEN -2147483648 AND 2147483647)),
    "Niet-groepsmaatschappijen" INTEGER
        CHECK ("Niet-groepsmaatschappijen" IS NULL OR (typeof("Niet-groepsmaatschappijen") = 'integer' AND "Niet-groepsmaatschappijen" BETWEEN -2147483648 AND 2147483647)),
    "Waardeverandering VLA" INTEGER
        CHECK ("Waardeverandering VLA" IS NULL OR (typeof("Waardeverandering VLA") = 'integer' AND "Waardeverandering VLA" BETWEEN -2147483648 AND 2147483647)),
    "Waardeverandering VSA" INTEGER
        CHECK ("Waardeverandering VSA" IS NULL OR (typeof("Waardeverandering VSA") = 'integer' AND "Waardeverandering VSA" BETWEEN -2147483648 AND 2147483647)),
    "Ingehouden winst" INTEGER
        CHECK ("Ingehouden winst" IS NULL OR (typeof("Ingehouden winst") = 'integer' AND "Ingehouden winst" BETWEEN -2147483648 AND 2147483647)),
    "Vrijval Herw Res" INTEGER
        CHECK ("Vrijval Herw Res" IS NULL OR (typeof("Vrijval Herw Res") = 'integer' AND "Vrijval Herw Res" BETWEEN -2147483648 AND 2147483647)),
    "Lening aan bestuurders" INTEGER
        CHECK ("Lening aan bestuurders" IS NULL OR (typeof("Lening aan bestuurders") = 'integer' AND "Lening aan bestuurders" BETWEEN -2147483648 AND 2147483647)),
    "Lening aan commisarissen" INTEGER
        CHECK ("Lening aan commisarissen" IS NULL OR (typeof("Lening aan commisarissen") = 'integer' AND "Lening aan commisarissen" BETWEEN -2147483648 AND 2147483647)),
    "Gemiddelde rentevoet" SMALLINT
        CHECK ("Gemiddelde rentevoet" IS NULL OR (typeof("Gemiddelde rentevoet") = 'integer' AND "Gemiddelde rentevoet" BETWEEN -32768 AND 32767 AND "Gemiddelde rentevoet" BETWEEN 0 AND 100)),
    "Garant aan bestuurders" INTEGER
        CHECK ("Garant aan bestuurders" IS NULL OR (typeof("Garant aan bestuurders") = 'integer' AND "Garant aan bestuurders" BETWEEN -2147483648 AND 2147483647)),
    "Garant aan comissarissen" INTEGER
        CHECK ("Garant aan comissarissen" IS NULL OR (typeof("Garant aan comissarissen") = 'integer' AND "Garant aan comissarissen" BETWEEN -2147483648 AND 2147483647)),
    PRIMARY KEY ("Boekjaar", "Bedrijfsnummer")
);

CREATE TABLE "Grondslag" (
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Im. Afschr. Perc. VP" REAL
        CHECK ("Im. Afschr. Perc. VP" IS NULL OR (typeof("Im. Afschr. Perc. VP") IN ('real', 'integer') AND "Im. Afschr. Perc. VP" BETWEEN 0 AND 100)),
    "Im. Afschr. Perc. GK" REAL
        CHECK ("Im. Afschr. Perc. GK" IS NULL OR (typeof("Im. Afschr. Perc. GK") IN ('real', 'integer') AND "Im. Afschr. Perc. GK" BETWEEN 0 AND 100)),
    "Rekenrente voorzieningen" REAL
        CHECK ("Rekenrente voorzieningen" IS NULL OR (typeof("Rekenrente voorzieningen") IN ('real', 'integer') AND "Rekenrente voorzieningen" BETWEEN 0 AND 100)),
    "Rekenrente bsv" REAL
        CHECK ("Rekenrente bsv" IS NULL OR (typeof("Rekenrente bsv") IN ('real', 'integer') AND "Rekenrente bsv" BETWEEN 0 AND 100)),
    "Netto Omzet" BOOLEAN
        CHECK ("Netto Omzet" IS NULL OR ("Netto Omzet" IN (0, 1))),
    "KP Omzet" BOOLEAN
        CHECK ("KP Omzet" IS NULL OR ("KP Omzet" IN (0, 1))),
    "Belastingen" BOOLEAN
        CHECK ("Belastingen" IS NULL OR ("Belastingen" IN (0, 1))),
    "Bedrijfslasten" BOOLEAN
        CHECK ("Bedrijfslasten" IS NULL OR ("Bedrijfslasten" IN (0, 1))),
    PRIMARY KEY ("Bedrijfsnummer", "Boekjaar")
);

CREATE TABLE "OvGegevens" (
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Acc verklaring" TEXT,
    "Acc Verkl ingevuld" BOOLEAN
        CHECK ("Acc Verkl ingevuld" IS NULL OR ("Acc Verkl ingevuld" IN (0, 1))),
    "Geb na balansdatum" TEXT,
    "GebNaBal ingevuld" BOOLEAN
        CHECK ("GebNaBal ingevuld" IS NULL OR ("GebNaBal ingevuld" IN (0, 1))),
    "Statutaire bepaling" TEXT,
    "Stat bep ingevuld" BOOLEAN
        CHECK ("Stat bep ingevuld" IS NULL OR ("Stat bep ingevuld" IN (0, 1))),
    "Voorstel resbes" TEXT,
    "Voorstel resbes ingevuld" BOOLEAN
        CHECK ("Voorstel resbes ingevuld" IS NULL OR ("Voorstel resbes ingevuld" IN (0, 1))),
    PRIMARY KEY ("Bedrijfsnummer", "Boekjaar")
);

CREATE TABLE "Sjabloon" (
    "Onderdeel" VARCHAR(20) NOT NULL
        CHECK ("Onderdeel" IS NULL OR (length("Onderdeel") BETWEEN 1 AND 20)),
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Tekstblok" TEXT,
    PRIMARY KEY ("Onderdeel", "Bedrijfsnummer", "Boekjaar")
);

CREATE TABLE "KVK" (
    "District" VARCHAR(50) NOT NULL
        CHECK ("District" IS NULL OR (length("District") BETWEEN 1 AND 50)),
    "Adres" VARCHAR(50)
        CHECK ("Adres" IS NULL OR (length("Adres") BETWEEN 1 AND 50)),
    "Postcode" VARCHAR(7)
        CHECK ("Postcode" IS NULL OR (length("Postcode") BETWEEN 1 AND 7)),
    "Plaats" VARCHAR(50) NOT NULL
        CHECK ("Plaats" IS NULL OR (length("Plaats") BETWEEN 1 AND 50)),
    "Website" VARCHAR(50)
        CHECK ("Website" IS NULL OR (length("Website") BETWEEN 1 AND 50)),
    "E-Mail" VARCHAR(50)
        CHECK ("E-Mail" IS NULL OR (length("E-Mail") BETWEEN 1 AND 50)),
    "Telefoonnummer" VARCHAR(17)
        CHECK ("Telefoonnummer" IS NULL OR (length("Telefoonnummer") BETWEEN 1 AND 17)),
    "Faxnummer" VARCHAR(17)
        CHECK ("Faxnummer" IS NULL OR (length("Faxnummer") BETWEEN 1 AND 17)),
    PRIMARY KEY ("District")
);

CREATE TABLE "Inviter" (
    "Regel" INTEGER PRIMARY KEY AUTOINCREMENT,
    "Inviter naam" VARCHAR(40) NOT NULL
        CHECK ("Inviter naam" IS NULL OR (length("Inviter naam") BETWEEN 1 AND 40)),
    "Web URL" VARCHAR(150)
        CHECK ("Web URL" IS NULL OR (length("Web URL") BETWEEN 1 AND 150)),
    "Picture File" VARCHAR(150)
        CHECK ("Picture File" IS NULL OR (length("Picture File") BETWEEN 1 AND 150)),
    "Faxnummer" VARCHAR(15)
        CHECK ("Faxnummer" IS NULL OR (length("Faxnummer") BETWEEN 1 AND 15)),
    "HTML File" VARCHAR(150) NOT NULL
        CHECK ("HTML File" IS NULL OR (length("HTML File") BETWEEN 1 AND 150)),
    "E-Mail Adres" VARCHAR(60)
        CHECK ("E-Mail Adres" IS NULL OR (length("E-Mail Adres") BETWEEN 1 AND 60)),
    "Fax Template" TEXT,
    "Laatste Fax" TEXT
);

CREATE TABLE "Software" (
    "Regel" INTEGER PRIMARY KEY AUTOINCREMENT,
    "Inviter" INTEGER
        CHECK ("Inviter" IS NULL OR (typeof("Inviter") = 'integer' AND "Inviter" BETWEEN -2147483648 AND 2147483647)),
    "Software" VARCHAR(50)
        CHECK ("Software" IS NULL OR (length("Software") BETWEEN 1 AND 50)),
    "Versie" VARCHAR(10)
        CHECK ("Versie" IS NULL OR (length("Versie") BETWEEN 1 AND 10)),
    "Platform" VARCHAR(10)
        CHECK ("Platform" IS NULL OR (length("Platform") BETWEEN 1 AND 10)),
    "Setuplocatie" VARCHAR(50)
        CHECK ("Setuplocatie" IS NULL OR (length("Setuplocatie") BETWEEN 1 AND 50)),
    "Opmerkingen" TEXT
);

CREATE INDEX "iBedrijfsnaam" ON "Bedrijf" ("Bedrijfsnaam");
