// A client's trial balance from arbitrary bytes, as an audit file (through a buffer, so the
// encoding repair runs too) and as a CSV: the reading ends in a trial balance or a KorError.
#include "FuzzTarget.h"

#include "Errors.h"
#include "trialbalance/TrialBalance.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzApplication();
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        TrialBalanceReader::readAuditFile(buffer, QStringLiteral("fuzz.xaf"));
    } catch (const KorError&) {
    }
    try {
        TrialBalanceReader::readCsv(bytes, QStringLiteral("fuzz.csv"));
    } catch (const KorError&) {
    }
    return 0;
}
