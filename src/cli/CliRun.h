#pragma once
// What kestrine-cli's commands do. Each returns the process's exit status: 0 done, 1 failed
// (the reason is on standard error).
#include "CliArguments.h"

[[nodiscard]] int ListSavedConnections();
[[nodiscard]] int RunStatement(const CliArguments& args);
// kestrine-cli import: a delimited file into a table; the exit code as the usage says.
int RunImport(const CliArguments& args);
