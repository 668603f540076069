#pragma once
// A statement run on a session into a dataset, on the calling thread: for lists the program
// reads for itself, tools and the command line's callers that need the whole result at once.
#include "dataset/Dataset.h"

#include <QString>
#include <QStringList>

class Session;

// Runs `sql` (its "?" markers bound to `textParameters`) and fetches its whole result. True when
// it returned a result set; false when it returned none (affectedRows() then tells how many rows
// it changed). Reported to the session's completion handler. Throws on failure; the dataset is
// then closed and holds nothing.
bool FillDataset(Dataset& dataset, Session& session, const QString& sql, const QStringList& textParameters = {});
