#pragma once
// Opening a session for a connection string: the plan (SessionPlan) says which session serves
// it; the session logs in on the calling thread.
#include "db/Session.h"
#include "db/SessionPlan.h"

#include <memory>

// Throws AppError / DatabaseError with the reason when the login fails. A read-only plan gives a
// read-only session (Session::makeReadOnly).
[[nodiscard]] std::unique_ptr<Session> OpenSession(const SessionPlan& plan);
[[nodiscard]] std::unique_ptr<Session> OpenSession(const QString& storedConnectionString, SessionOptions options = {});
