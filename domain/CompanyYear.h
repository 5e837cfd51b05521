#pragma once

#include "db/Query.h"

#include <QScopeGuard>

// Statements and queries keyed by a company-year take the parameters :Bedrijfsnummer and :Boekjaar.
inline void setCompanyYear(Query& query, int company, int year) {
    query.setParam(QStringLiteral("Bedrijfsnummer"), company);
    query.setParam(QStringLiteral("Boekjaar"), year);
}

inline void execForCompanyYear(Query& statement, int company, int year) {
    setCompanyYear(statement, company, year);
    statement.execSql();
}

// The first column of the first row of a counting query, closed again on every path.
inline int countForCompanyYear(Query& query, int company, int year) {
    setCompanyYear(query, company, year);
    const auto closeQuery = qScopeGuard([&query] { query.close(); });
    query.open();
    return query.isEmpty() ? 0 : query.valueAt(0, 0).toInt();
}
