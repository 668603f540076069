// The main of a test program: runs the one registered test class its first argument names, in
// an application of the kind the class asked for; without an argument, lists them.
#include "common/TestMain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#ifdef KESTRINE_TEST_WIDGETS
#include <QApplication>
#endif

namespace {
struct Entry {
    bool widgets = false;
    TestRegistry::Run run = nullptr;
};

std::map<std::string, Entry>& Tests()
{
    static std::map<std::string, Entry> tests;
    return tests;
}
}   // namespace

bool TestRegistry::add(const char* sourceFile, bool widgets, Run run)
{
    Tests()[QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName().toStdString()] = {widgets, run};
    return true;
}

int main(int argc, char** argv)
{
    const auto found = argc > 1 ? Tests().find(argv[1]) : Tests().end();
    if (found == Tests().end()) {
        std::fprintf(stderr, "usage: %s <test> [QtTest options]; the tests:\n", argv[0]);
        for (const auto& [name, entry] : Tests())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return argc > 1 ? 2 : 0;
    }
    // The test sees its own name where the program's name stands.
    std::vector<char*> args{argv[1]};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    const Entry& entry = found->second;
#ifdef KESTRINE_TEST_WIDGETS
    if (entry.widgets) {
        QApplication app(count, args.data());
        app.setAttribute(Qt::AA_Use96Dpi, true);
        return entry.run(count, args.data());
    }
#else
    if (entry.widgets) {
        std::fprintf(stderr, "%s needs widgets: it belongs to the interface's test program\n", argv[1]);
        return 2;
    }
#endif
    QCoreApplication app(count, args.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    return entry.run(count, args.data());
}
