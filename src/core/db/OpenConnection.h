#pragma once
// Opening a saved connection's session where the caller waits for it.
#include <memory>

class Session;
struct ConnectionProfile;
struct SavedConnection;

// Opens a session for the profile. Null after a failure, which has then been shown with warning
// "1012" followed by the reason. No error escapes.
[[nodiscard]] std::unique_ptr<Session> OpenConnection(const ConnectionProfile& profile);
// The same for a saved connection (its profile, ProfileOf). The record is left as it was.
[[nodiscard]] std::unique_ptr<Session> OpenConnection(const SavedConnection& info);
