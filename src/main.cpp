/*
 * Starts the application: sets process-wide memory, SQLite and ODBC behaviour before the
 * application object exists, parses the command line, shows a splash while the main window is
 * built, then runs the event loop and stops the background workers before returning its status.
 */
#include "base/MemoryArena.h"
#include "db/odbc/OdbcConfiguration.h"
#include "db/sqlite/SqliteThreading.h"
#include "execution/WorkerRegistry.h"
#include "main/KestrineApplication.h"
#include "main/MainWindow.h"
#include "main/SplashWindow.h"
#include "main/MessageBoxPrompts.h"

#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv)
{
    UseOneMemoryArena();
    UseSqliteWithoutConnectionLocks();
    odbc::UsePrivateConfiguration();
    KestrineApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRINE_VERSION));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Kestrine CS, a desktop database workbench."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption exitWhenReady(
        QStringLiteral("exit-when-ready"),
        QStringLiteral("Start up, show the main window, then exit (status 0 when the start-up succeeded)."));
    options.addOption(exitWhenReady);
    options.addPositionalArgument(QStringLiteral("file"), QStringLiteral("An SQLite database file to open."),
                                  QStringLiteral("[file]"));
    // process() answers --help and --version itself and ends the process on them or on an unknown
    // option, so nothing below runs in those cases.
    options.process(app);
    InstallMessageBoxPrompts();

    auto* splash = new SplashWindow;
    splash->show();
    // One pass of the event loop lets the splash paint before the main window's construction holds
    // the thread.
    QCoreApplication::processEvents();

    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kestrine CS1"));
    MainWindow mainForm;
    delete splash;

    mainForm.showMaximized();   // runs the start-up sequence
    if (mainForm.startFailed())
        return 1;
    if (const QStringList files = options.positionalArguments(); !files.isEmpty())
        QTimer::singleShot(0, &mainForm, [&mainForm, file = files.front()] { mainForm.openDatabaseFile(file); });
    if (options.isSet(exitWhenReady))
        QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
    const int status = KestrineApplication::exec();
    // Every worker is asked to stop what it runs (statements are cancelled) and waited for; a
    // login inside its driver may outlive the wait, and closes what it opens by itself.
    WorkerRegistry::stopAll(3000);
    return status;
}
