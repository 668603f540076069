#pragma once
// The four placeholders of connection-string templates.
#include <QString>

struct SavedConnection;

// Replaces "$UserName", "$PassWord", "$Addr" and "$DbName", in that order, every occurrence,
// case-sensitive. Each step works on the result of the one before, so a value holding a later
// placeholder has it replaced too. Plain text, no quoting.
[[nodiscard]] QString SubstitutePlaceholders(const QString& text, const SavedConnection& info);

// The template with its placeholders replaced value by value, each resolved value quoted by
// the template's own syntax where it needs it (OLE DB: "..." with the quote doubled; ODBC:
// {...} with "}" doubled), so a value can never end its key or add another one. A value that
// needs no quoting goes in as it is, so ordinary templates resolve exactly as written. Throws
// AppError where the driver of an ODBC template cannot be given the value at all.
[[nodiscard]] QString ResolveConnectionString(const QString& templ, const SavedConnection& info);
