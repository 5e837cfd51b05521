-- Schema version 2: indexes for the look-ups that follow the current company-year
-- (its directors, and the participations of a mother in a year).
CREATE INDEX "iDirecteurBedrijfsjaar" ON "Directeur" ("Bedrijfsnummer", "Boekjaar");
CREATE INDEX "iBedrijfMoeder" ON "Bedrijf" ("Boekjaar", "Geconsolideerd in");
