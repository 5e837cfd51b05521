#pragma once

// A fuzz target defines LLVMFuzzerTestOneInput. Built with KORMELAN_FUZZ=ON it is a libFuzzer
// program; otherwise ReplayMain.cpp runs it over its seed corpus and the saved crash inputs.

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Fonts and text documents need an application object; one, without a display, for the run.
inline void ensureFuzzApplication() {
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}
