#pragma once
// The general error handler: an error that a command does not handle itself ends that
// command and is shown in a warning box; the program goes on.
#include <QString>
#include <exception>
#include <functional>

// The message of an exception as the user sees it.
[[nodiscard]] QString ErrorMessage(const std::exception& error);

// Runs one command; any exception it throws is shown with ShowWarning. True when it
// finished without an error.
bool RunGuarded(const std::function<void()>& command);
