#pragma once
// The four placeholders of connection-string templates.
#include <QString>

struct TConnectionInfo;

// Replaces "$UserName", "$PassWord", "$Addr" and "$DbName", in that order, every occurrence,
// case-sensitive. Each step works on the result of the one before, so a value holding a later
// placeholder has it replaced too. Values go in as they are, without quoting.
[[nodiscard]] QString ResolveConnectionString(const QString& templ, const TConnectionInfo& info);
