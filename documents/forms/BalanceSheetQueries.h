#pragma once

#include <QString>
#include <QStringList>

// Queries shared by the two balance sheet documents.
namespace BalansSql {

// The company row of a year that has balance lines, with the prior year's end date.
QString bedrijfQR();
// The balance lines of the company-year whose chart line meets the condition (over the
// aliases Balans, BalansVorig and Rekening), with the prior year's amount as Saldo_1; lines
// with nothing in either year are left out unless a "p.m." is asked for.
QString lines(const QStringList& extraColumns, const QString& condition);

} // namespace BalansSql
