/*
 * Builds ConnectionProfile values from a saved connection or from a typed string. Placeholders are
 * resolved only for a saved connection. Plan then asks PlanSession which session serves the
 * string. An AppError from either step is stored as the profile's problem instead of escaping, so
 * callers test isOpenable rather than catching.
 */
#include "db/ConnectionProfile.h"

#include "base/AppError.h"
#include "config/SavedConnections.h"
#include "db/Placeholders.h"

namespace {
void Plan(ConnectionProfile& profile)
{
    try {
        profile.plan = PlanSession(profile.connectionString,
                                   SessionOptions(profile.settings.useOdbcDriver, profile.settings.readOnly));
    } catch (const AppError& e) {
        profile.problem = e.message();
    }
}
}   // namespace

ConnectionProfile ProfileOf(const SavedConnection& info)
{
    ConnectionProfile profile;
    profile.type = info.type;
    profile.name = info.name;
    profile.settings = info.settings;
    try {
        profile.connectionString = ResolveConnectionString(info.connectionString, info);
        profile.resolved = true;
    } catch (const AppError& e) {
        profile.problem = e.message();
        // When the placeholders cannot be filled in, the string is never planned: plan keeps its
        // default and resolved stays false.
        return profile;
    }
    Plan(profile);
    return profile;
}

ConnectionProfile ProfileOfString(const QString& connectionString, const ConnectionSettings& settings)
{
    ConnectionProfile profile;
    profile.connectionString = connectionString;
    profile.resolved = true;
    profile.settings = settings;
    Plan(profile);
    return profile;
}
