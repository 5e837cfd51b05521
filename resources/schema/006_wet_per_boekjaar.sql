-- Schema version 6: the law changes by fiscal year. Each chart line names the law it belongs
-- to ("tot en met 2015" for every line stored so far), and the captions of today's model
-- layouts need up to 100 characters. A company-year keeps whether its balance sheet is drawn
-- up before or after the appropriation of the result, and its net turnover, which with the
-- balance total and the employees gives its size class.
-- SQLite cannot change a column's check, so the chart is rebuilt with its rows.
CREATE TABLE "Rekening_nieuw" (
    "Rekeningnummer" INTEGER NOT NULL
        CHECK ("Rekeningnummer" IS NULL OR (typeof("Rekeningnummer") = 'integer' AND "Rekeningnummer" BETWEEN -2147483648 AND 2147483647)),
    "Omschrijving" VARCHAR(100) NOT NULL
        CHECK ("Omschrijving" IS NULL OR (length("Omschrijving") BETWEEN 1 AND 100)),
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
    "Wet" VARCHAR(20) NOT NULL DEFAULT 'tot en met 2015'
        CHECK ("Wet" IN ('tot en met 2015', 'vanaf 2016')),
    PRIMARY KEY ("Rekeningnummer")
);

INSERT INTO "Rekening_nieuw" ("Rekeningnummer", "Omschrijving", "Zijde", "Type", "Groepsnaam",
    "Categorie", "Omvang1", "Omvang2", "Omvang3", "Omvang4", "Volgnummer")
    SELECT "Rekeningnummer", "Omschrijving", "Zijde", "Type", "Groepsnaam", "Categorie",
        "Omvang1", "Omvang2", "Omvang3", "Omvang4", "Volgnummer" FROM "Rekening";
DROP TABLE "Rekening";
ALTER TABLE "Rekening_nieuw" RENAME TO "Rekening";

ALTER TABLE "Bedrijf" ADD COLUMN "Voor resultaatbestemming" BOOLEAN DEFAULT 0
    CHECK ("Voor resultaatbestemming" IS NULL OR ("Voor resultaatbestemming" IN (0, 1)));
ALTER TABLE "Bedrijf" ADD COLUMN "Netto-omzet" INTEGER
    CHECK ("Netto-omzet" IS NULL OR (typeof("Netto-omzet") = 'integer' AND "Netto-omzet" BETWEEN -2147483648 AND 2147483647));
