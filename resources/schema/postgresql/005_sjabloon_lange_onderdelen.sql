-- Schema version 5: the names of the text blocks grow to 40 characters, so that the longest
-- ("Uitstel opmaken van de jaarrekening") is stored whole. Rows of older releases keep their
-- names, cut off or not; the program reads a cut-off name as the one name it begins.
ALTER TABLE "Sjabloon" DROP CONSTRAINT "Sjabloon_onderdeel";
ALTER TABLE "Sjabloon" ALTER COLUMN "Onderdeel" TYPE VARCHAR(40);
ALTER TABLE "Sjabloon" ADD CONSTRAINT "Sjabloon_onderdeel"
    CHECK ("Onderdeel" IS NULL OR (length("Onderdeel") BETWEEN 1 AND 40));
