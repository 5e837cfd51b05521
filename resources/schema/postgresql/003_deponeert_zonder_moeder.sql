-- Schema version 3: a company that does not file may be without a mother in the store.
-- Detaching a participation, or deleting its mother's year, leaves it as it was; the rule
-- that a non-filing company needs a mother is checked when the program posts a company row.
ALTER TABLE "Bedrijf" DROP CONSTRAINT "Bedrijf_deponeert_moeder";
