-- Schema version 5: the names of the text blocks grow to 40 characters, so that the longest
-- ("Uitstel opmaken van de jaarrekening") is stored whole. Rows of older releases keep their
-- names, cut off or not; the program reads a cut-off name as the one name it begins.
-- SQLite cannot change a table check, so the table is rebuilt with its rows.
CREATE TABLE "Sjabloon_nieuw" (
    "Onderdeel" VARCHAR(40) NOT NULL
        CHECK ("Onderdeel" IS NULL OR (length("Onderdeel") BETWEEN 1 AND 40)),
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN -32768 AND 32767)),
    "Tekstblok" TEXT,
    PRIMARY KEY ("Onderdeel", "Bedrijfsnummer", "Boekjaar")
);

INSERT INTO "Sjabloon_nieuw" SELECT * FROM "Sjabloon";
DROP TABLE "Sjabloon";
ALTER TABLE "Sjabloon_nieuw" RENAME TO "Sjabloon";
