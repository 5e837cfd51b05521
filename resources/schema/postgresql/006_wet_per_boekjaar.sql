-- Schema version 6: the law changes by fiscal year. Each chart line names the law it belongs
-- to ("tot en met 2015" for every line stored so far), and the captions of today's model
-- layouts need up to 100 characters. A company-year keeps whether its balance sheet is drawn
-- up before or after the appropriation of the result, and its net turnover, which with the
-- balance total and the employees gives its size class.
ALTER TABLE "Rekening" DROP CONSTRAINT IF EXISTS "Rekening_Omschrijving_check";
ALTER TABLE "Rekening" ALTER COLUMN "Omschrijving" TYPE VARCHAR(100);
ALTER TABLE "Rekening" ADD CONSTRAINT "Rekening_Omschrijving_check"
    CHECK ("Omschrijving" IS NULL OR (length("Omschrijving") BETWEEN 1 AND 100));
ALTER TABLE "Rekening" ADD COLUMN "Wet" VARCHAR(20) NOT NULL DEFAULT 'tot en met 2015'
    CONSTRAINT "Rekening_wet" CHECK ("Wet" IN ('tot en met 2015', 'vanaf 2016'));

ALTER TABLE "Bedrijf" ADD COLUMN "Voor resultaatbestemming" BOOLEAN DEFAULT FALSE;
ALTER TABLE "Bedrijf" ADD COLUMN "Netto-omzet" INTEGER;
