#pragma once

// The frame of a benchmark program that draws documents: an offscreen GUI application, the
// benchmark options, the set-up (a KorError or DatabaseError ends the program with its message),
// the runs against their goals, and the tear-down while the application still exists.
#include "GoalReporter.h"

#include "Errors.h"

#include <QGuiApplication>

#include <cstdio>
#include <functional>

namespace KormelanBench {

inline int runBenchProgram(int argc, char** argv, const char* program, const Goals& goals,
                           const std::function<void()>& setUp,
                           const std::function<void()>& tearDown) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool console = consoleFormat(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        setUp();
    } catch (const KorError& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        tearDown();
        return 1;
    }
    runBenchmarks(console, goals);
    benchmark::Shutdown();
    tearDown();
    return 0;
}

} // namespace KormelanBench
