/*
 * Sets the desktop entry and icon, and wraps all event delivery so an exception escaping any
 * handler is shown as a warning instead of ending the program.
 */
#include "main/KestrineApplication.h"

#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

#include <QIcon>

KestrineApplication::KestrineApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The installed desktop entry and icon (see packaging/).
    setDesktopFileName(QStringLiteral("org.kestrine.Kestrine"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("org.kestrine.Kestrine")));
}

bool KestrineApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowWarning(ErrorMessage(e));
    } catch (...) {
        ShowWarning(OwnText("Unknown error", "未知错误"));
    }
    // Reached only after a caught exception; the event counts as not handled.
    return false;
}
