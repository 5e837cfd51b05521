// Runs a fuzz target over files and folders of inputs, as the normal test suite does with the
// seed corpus and every saved crash input. Fails on the first input that crashes (the process
// dies) or that the target rejects.
#include "FuzzTarget.h"

#include <QDirIterator>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    ensureFuzzApplication();
    QTextStream out(stdout);
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList files;
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            files.sort();
        } else {
            files << path;
        }
        for (const QString& file : files) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                out << "niet te lezen: " << file << Qt::endl;
                return 1;
            }
            const QByteArray data = f.readAll();
            out << file << Qt::endl;
            if (LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()),
                                       size_t(data.size())) != 0)
                return 1;
            ++inputs;
        }
    }
    out << inputs << " invoer(en) zonder fout" << Qt::endl;
    return inputs > 0 ? 0 : 1;
}
