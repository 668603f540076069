#pragma once
// Passwords never appear in what the program shows or writes about connections.
#include <QString>

// The text with the value of every password key ("Password=", "PWD=", any letter case, in OLE
// DB or ODBC form, quoted or braced) replaced by asterisks.
[[nodiscard]] QString MaskPasswords(const QString& text);
