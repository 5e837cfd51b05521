#pragma once

#include "forms/TextBlockDocument.h"

// The minutes of the shareholders' meeting that adopts the accounts: six paragraphs, each
// replaceable by a text block, from the opening to the closing with the signatures.
class Minutes : public TextBlockDocument {
public:
    explicit Minutes(Database& db);

    Query& PNotulenQR;
};
