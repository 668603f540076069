#include "main/KestrineApplication.h"
#include "main/MainWindow.h"
#include "main/SplashWindow.h"
#include "main/MessageBoxPrompts.h"

int main(int argc, char** argv)
{
    KestrineApplication app(argc, argv);
    InstallMessageBoxPrompts();

    auto* splash = new SplashWindow;
    splash->show();
    QCoreApplication::processEvents();

    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kestrine CS1"));
    MainWindow mainForm;
    delete splash;

    mainForm.showMaximized();   // runs the start-up sequence
    if (mainForm.startFailed())
        return 1;
    return KestrineApplication::exec();
}
