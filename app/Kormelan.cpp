// Kormelan: the application object; the rest is the program's.
#include "Program.h"
#include "Dates.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Dates read and print as dd-mm-yyyy before anything else runs.
    Dates::applyProcessFormat();
    QApplication app(argc, argv);
    setUpApplication(app);
    return runKormelan(app);
}
