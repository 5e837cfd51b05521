#pragma once

#include "forms/ReportForm.h"

// The declarations of a group whose subsidiaries are included in the parent's consolidated
// accounts and do not file themselves: the parent's liability for each such subsidiary, and
// the subsidiary's consent. Their texts are fixed; under each the place and date and the lines
// for the signature.
class Declaration : public ReportForm {
protected:
    Declaration(Database& db, const QString& className, const QString& designTitle);
    // The company heading of the master query with the title under it, on every page; the
    // declaration's text followed by "{place}, {Date}" and the signature lines.
    void layOut(const QString& master, const QString& text);
};

// "Aansprakelijkheidsverklaring": one page per subsidiary that does not file, each under the
// parent's heading.
class LiabilityDeclaration : public Declaration {
public:
    explicit LiabilityDeclaration(Database& db);

    Query& AansprVerklQR;
};

// "Instemmingsverklaring": the subsidiary agrees to be included in its parent's consolidated
// accounts.
class ConsentDeclaration : public Declaration {
public:
    explicit ConsentDeclaration(Database& db);

    Query& InstVerklQR;
};
