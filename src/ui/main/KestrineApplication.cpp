#include "main/KestrineApplication.h"

#include "base/ErrorHandler.h"
#include "lang/Prompts.h"

KestrineApplication::KestrineApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KestrineApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowWarning(ErrorMessage(e));
    } catch (...) {
        ShowWarning(QStringLiteral("unknown error"));
    }
    return false;
}
