#pragma once
// The one error type the core throws. what() is the UTF-8 message meant for the user
// (a driver's or library's text); the general error handler shows it as it stands.
#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};
