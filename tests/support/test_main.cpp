// The main of every test program: `program NAME [Qt Test options]` runs the class registered by the
// source NAME.cpp under the application object it asked for; `program` alone runs every class in
// turn, each under a fresh application object, and counts all their failures.

#include "test_classes.h"

#include <QCoreApplication>
#include <QFileInfo>
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif

#include <cstdio>
#include <map>
#include <string>

namespace pellorin::testing {

namespace {

struct RegisteredClass {
    TestApplicationKind kind;
    void (*initMain)();
    TestClassRunner run;
};

std::map<std::string, RegisteredClass> &registry() {
    static std::map<std::string, RegisteredClass> classes;
    return classes;
}

// The application object a class runs under, set up as Qt Test's own main sets it up.
template<typename Application>
int runUnder(const RegisteredClass &entry, int argc, char **argv) {
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    return entry.run(argc, argv);
}

int runOne(const RegisteredClass &entry, int argc, char **argv) {
    entry.initMain();
    if (entry.kind == TestApplicationKind::guiless) {
        return runUnder<QCoreApplication>(entry, argc, argv);
    }
#if defined(QT_WIDGETS_LIB)
    return runUnder<QApplication>(entry, argc, argv);
#elif defined(QT_GUI_LIB)
    return runUnder<QGuiApplication>(entry, argc, argv);
#else
    return runUnder<QCoreApplication>(entry, argc, argv);
#endif
}

} // namespace

int registerTestClass(const char *sourceFile, TestApplicationKind kind, void (*initMain)(), TestClassRunner run) {
    const std::string name = QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName().toStdString();
    registry().emplace(name, RegisteredClass{kind, initMain, std::move(run)});
    return 0;
}

int runTests(int argc, char **argv) {
    const auto &classes = registry();
    if (argc > 1 && argv[1][0] != '-') {
        const auto found = classes.find(argv[1]);
        if (found == classes.end()) {
            std::fprintf(stderr, "No test class comes from a source named '%s'. This program has:\n", argv[1]);
            for (const auto &entry : classes) {
                std::fprintf(stderr, "  %s\n", entry.first.c_str());
            }
            return 2;
        }
        // Qt Test sees the program name followed by its own options.
        argv[1] = argv[0];
        return runOne(found->second, argc - 1, argv + 1);
    }
    int failures = 0;
    for (const auto &entry : classes) {
        failures += runOne(entry.second, argc, argv);
    }
    return failures;
}

} // namespace pellorin::testing

int main(int argc, char **argv) { return pellorin::testing::runTests(argc, argv); }
