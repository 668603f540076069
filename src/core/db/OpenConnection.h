#pragma once
// Opening a saved connection.
#include <memory>

class Connection;
struct TConnectionInfo;

// Resolves the record's placeholders, stores the resolved string back into
// info.ConnectionString and opens it. Always returns a new connection: open on success;
// closed after a failure, which has then been shown with warning "1012" followed by the
// driver's message. No error escapes.
[[nodiscard]] std::unique_ptr<Connection> OpenConnection(TConnectionInfo& info);
