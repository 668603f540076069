#pragma once
// Opening a saved connection's session.
#include "db/SessionPlan.h"

#include <memory>

class Session;
struct SavedConnection;

// How the saved connection's own settings ask its sessions to be opened (its ODBC driver, read-only).
[[nodiscard]] SessionOptions SessionOptionsOf(const SavedConnection& info);

// Resolves the record's placeholders, stores the resolved string back into
// info.connectionString and opens a session on it. Null after a failure, which has then been
// shown with warning "1012" followed by the reason. No error escapes.
[[nodiscard]] std::unique_ptr<Session> OpenConnection(SavedConnection& info);
