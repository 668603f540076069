// kestrine-cli: runs one statement on a saved connection or a connection string and writes its
// result with the workbench's own writers. It links the widget-free library alone, only reads
// the working folder and never writes there (no SQL log, no configuration).
#include "base/MemoryArena.h"
#include "db/odbc/OdbcConfiguration.h"
#include "db/sqlite/SqliteThreading.h"
#include "lang/LanguageText.h"
#include "CliArguments.h"
#include "CliRun.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    UseOneMemoryArena();
    UseSqliteWithoutConnectionLocks();
    odbc::UsePrivateConfiguration();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrine-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRINE_VERSION));
    // The command line speaks the language of the user's locale.
    UseLocaleLanguage();

    const CliArguments args = ParseCliArguments(QCoreApplication::arguments().mid(1));
    switch (args.command) {
    case CliCommand::Help:
        std::fputs(CliUsage(args.helpTopic).toUtf8().constData(), stdout);
        return 0;
    case CliCommand::Version:
        std::printf("kestrine-cli %s\n", KESTRINE_VERSION);
        return 0;
    case CliCommand::Invalid:
        std::fprintf(stderr, "kestrine-cli: %s\n%s", args.error.toUtf8().constData(), CliUsage().toUtf8().constData());
        return 2;
    case CliCommand::Connections:
        return ListSavedConnections();
    case CliCommand::Run:
        return RunStatement(args);
    case CliCommand::Import:
        return RunImport(args);
    }
    return 2;
}
