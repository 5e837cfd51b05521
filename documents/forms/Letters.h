#pragma once

#include "forms/TextBlockDocument.h"

// The covering letters that go with the filing: one to the company ("Aanbiedingsbrief bedrijf")
// and one to the Chamber of Commerce ("Aanbiedingsbrief KVK"). Each letter's whole body is one
// text block, placed at the letter position the office chose for its paper and envelopes.
class CoveringLetter : public TextBlockDocument {
public:
    // The body's top in layout units, before the office's offset.
    static constexpr int kLetterTop = 260;
    // One layout unit in millimetres: an offset of -100 moves the body about a centimetre up.
    static constexpr qreal kLayoutUnitMm = 0.1;
    static inline const QString kOptionsSection = QStringLiteral("Options");
    static inline const QString kOffsetValue = QStringLiteral("BriefOffset");

    // The body's top in millimetres from the top margin for an offset (never above the margin).
    static qreal bodyTopMm(int offset);

protected:
    CoveringLetter(Database& db, const QString& className, const QString& designTitle);
    // The body memo with its key and built-in text; its top follows the offset when it opens.
    Band& addBody(const QString& key, const QStringList& builtIn);
    void afterOpen() override;

private:
    Printable* body_ = nullptr;
};

// The letter to the company, signed by the office with its name and contact person from the
// basic data.
class CompanyLetter : public CoveringLetter {
public:
    explicit CompanyLetter(Database& db);

    Query& BriefBedrijfQR;

protected:
    void afterOpen() override;

private:
    QString organisatie_, contactpersoon_;
};

// The letter to the Chamber of Commerce of the company's district, signed by the company's
// first director.
class ChamberLetter : public CoveringLetter {
public:
    explicit ChamberLetter(Database& db);

    Query& BriefKVKQR;
    Query& DirecteurQR;
};
