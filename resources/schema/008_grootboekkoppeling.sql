-- Schema version 8: the ledger accounts of a client's bookkeeping mapped onto chart lines, kept
-- per company so that next year's import asks only about new accounts. An account has a row per
-- chart it was mapped in (a size class or a law version with other lines); the year says when
-- the mapping was last confirmed.
CREATE TABLE "Grootboekkoppeling" (
    "Bedrijfsnummer" INTEGER NOT NULL
        CHECK ("Bedrijfsnummer" IS NULL OR (typeof("Bedrijfsnummer") = 'integer' AND "Bedrijfsnummer" BETWEEN -2147483648 AND 2147483647)),
    "Grootboekrekening" VARCHAR(35) NOT NULL
        CHECK ("Grootboekrekening" IS NULL OR (length("Grootboekrekening") BETWEEN 1 AND 35)),
    "Rekeningnummer" INTEGER NOT NULL
        CHECK ("Rekeningnummer" IS NULL OR (typeof("Rekeningnummer") = 'integer' AND "Rekeningnummer" BETWEEN -2147483648 AND 2147483647)),
    "Omschrijving" VARCHAR(100)
        CHECK ("Omschrijving" IS NULL OR (length("Omschrijving") BETWEEN 1 AND 100)),
    "Boekjaar" SMALLINT NOT NULL
        CHECK ("Boekjaar" IS NULL OR (typeof("Boekjaar") = 'integer' AND "Boekjaar" BETWEEN 1900 AND 9999)),
    PRIMARY KEY ("Bedrijfsnummer", "Grootboekrekening", "Rekeningnummer")
);
