// The information text reader on arbitrary bytes: it gives a document or throws its own error.
#include "FuzzTarget.h"

#include "Errors.h"
#include "shell/RtfReader.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ensureFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzApplication();
    try {
        const auto document =
            RtfReader::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        document->toPlainText();
    } catch (const KorError&) {
    }
    return 0;
}
