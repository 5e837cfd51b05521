-- Schema version 8: the ledger accounts of a client's bookkeeping mapped onto chart lines, kept
-- per company (see the common script).
CREATE TABLE "Grootboekkoppeling" (
    "Bedrijfsnummer" INTEGER NOT NULL,
    "Grootboekrekening" VARCHAR(35) NOT NULL
        CONSTRAINT "Grootboekkoppeling_grootboekrekening" CHECK (length("Grootboekrekening") BETWEEN 1 AND 35),
    "Rekeningnummer" INTEGER NOT NULL,
    "Omschrijving" VARCHAR(100)
        CONSTRAINT "Grootboekkoppeling_omschrijving" CHECK ("Omschrijving" IS NULL OR length("Omschrijving") BETWEEN 1 AND 100),
    "Boekjaar" SMALLINT NOT NULL
        CONSTRAINT "Grootboekkoppeling_boekjaar" CHECK ("Boekjaar" BETWEEN 1900 AND 9999),
    PRIMARY KEY ("Bedrijfsnummer", "Grootboekrekening", "Rekeningnummer")
);
