#pragma once
// The driver manager's configuration as this process reads it. Debian registers psqlODBC with
// CommLog=1, and the driver takes its process-wide logging from there (a connection string's
// CommLog=0 counts only while that connection is open): every process that used it left a
// psqlodbc_*.log in the temporary folder. Before the driver manager reads anything, the process
// points it (ODBCSYSINI) at a private copy of the system's odbcinst.ini and odbc.ini, the same
// but for psqlODBC's CommLog and Debug, which are 0. The copy lives in one folder per user
// (<temp>/kestrine-odbc-<uid>, readable by the user alone) and is written again at each start,
// so a killed process leaves nothing of its own; the per-process folders of earlier versions
// are removed once a day old. A copy that cannot be made leaves the configuration as it is.
namespace odbc {

// Once per process, before the first ODBC call; later calls do nothing.
void UsePrivateConfiguration();

}   // namespace odbc
