-- Schema version 4: fiscal years up to the year after the current one. A broken year that
-- began this year is named after the next, and is filed once it has ended. A check is not
-- evaluated again when the clock moves, so the check keeps the lower bound and a trigger
-- refuses a later year; a new row without a year gets the last calendar year that has ended.
ALTER TABLE "Bedrijf" ALTER COLUMN "Boekjaar"
    SET DEFAULT (CAST(EXTRACT(YEAR FROM LOCALTIMESTAMP) AS INTEGER) - 1);
ALTER TABLE "Bedrijf" DROP CONSTRAINT "Bedrijf_boekjaar";
ALTER TABLE "Bedrijf" ADD CONSTRAINT "Bedrijf_boekjaar" CHECK ("Boekjaar" IS NULL OR "Boekjaar" >= 1900);

-- A stored row stays editable when the clock is set back: only a new or changed year is checked.
CREATE FUNCTION "Bedrijf_boekjaar_niet_later"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW."Boekjaar" > CAST(EXTRACT(YEAR FROM LOCALTIMESTAMP) AS INTEGER) + 1 THEN
        IF TG_OP = 'INSERT' THEN
            RAISE EXCEPTION 'Het boekjaar mag niet later zijn dan het jaar na het huidige jaar.';
        ELSIF NEW."Boekjaar" IS DISTINCT FROM OLD."Boekjaar" THEN
            RAISE EXCEPTION 'Het boekjaar mag niet later zijn dan het jaar na het huidige jaar.';
        END IF;
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER "Bedrijf_boekjaar" BEFORE INSERT OR UPDATE OF "Boekjaar" ON "Bedrijf"
    FOR EACH ROW EXECUTE FUNCTION "Bedrijf_boekjaar_niet_later"();
