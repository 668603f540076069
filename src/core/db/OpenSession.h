#pragma once
// Opening a session for a connection profile: the plan (SessionPlan) says which session serves
// it; the session logs in on the calling thread.
#include "db/ConnectionProfile.h"
#include "db/Session.h"

#include <memory>

// Throws AppError / DatabaseError with the reason when the profile cannot be opened or the login
// fails. A read-only profile gives a read-only session (Session::makeReadOnly).
[[nodiscard]] std::unique_ptr<Session> OpenSession(const ConnectionProfile& profile);
