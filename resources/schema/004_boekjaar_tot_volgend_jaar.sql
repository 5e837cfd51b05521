-- Schema version 4: fiscal years up to the year after the current one. A broken year that
-- began this year is named after the next, and is filed once it has ended. A check may not
-- read the clock, so the check keeps the lower bound and two triggers refuse a later year;
-- a new row without a year gets the last calendar year that has ended.
-- SQLite cannot change a table check, so the table is rebuilt with its rows and indexes.
CREATE TABLE "Bedrijf_nieuw" (
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Boekjaar" SMALLINT NOT NULL DEFAULT (CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) - 1)
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767 AND "Boekjaar" >= 1900)),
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
    CHECK ("Geconsolideerd in" IS NULL OR "Geconsolideerd in" <> "Bedrijfsnummer")
);

INSERT INTO "Bedrijf_nieuw" SELECT * FROM "Bedrijf";
DROP TABLE "Bedrijf";
ALTER TABLE "Bedrijf_nieuw" RENAME TO "Bedrijf";
CREATE INDEX "iBedrijfsnaam" ON "Bedrijf" ("Bedrijfsnaam");
CREATE INDEX "iBedrijfMoeder" ON "Bedrijf" ("Boekjaar", "Geconsolideerd in");

-- A stored row stays editable when the clock is set back: only a new or changed year is checked.
CREATE TRIGGER "Bedrijf_boekjaar_nieuw" BEFORE INSERT ON "Bedrijf"
WHEN NEW."Boekjaar" > CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) + 1
BEGIN
    SELECT RAISE(ABORT, 'Het boekjaar mag niet later zijn dan het jaar na het huidige jaar.');
END;
CREATE TRIGGER "Bedrijf_boekjaar_gewijzigd" BEFORE UPDATE OF "Boekjaar" ON "Bedrijf"
WHEN NEW."Boekjaar" IS NOT OLD."Boekjaar"
    AND NEW."Boekjaar" > CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) + 1
BEGIN
    SELECT RAISE(ABORT, 'Het boekjaar mag niet later zijn dan het jaar na het huidige jaar.');
END;
