#pragma once
// The application object; its notify() is the last line of the general error handler,
// for errors thrown from event handlers that no command guard caught.
#include <QApplication>

class KestrineApplication : public QApplication {
public:
    KestrineApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
