#pragma once
// Listing a saved connection's objects through the tables schema rowset. Each listing opens
// a session of its own (OpenConnection, which shows why when it fails) and closes it after.
#include "db/SchemaObjects.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Session;
struct SavedConnection;

// Told about every schema row as the listing walks them: start(rows), then step() per row,
// then finish() — finish() also when the listing ends with an error.
class ListingProgress {
public:
    virtual ~ListingProgress() = default;
    virtual void start(int rows) = 0;
    virtual void step() = 0;
    virtual void finish() = 0;
};

struct ObjectItem {
    QString caption;
    int image = 27;
    SchemaObject object;
};

// The accepted objects of the kind, in rowset order; nullopt when the connection could not be
// opened. Errors of the schema query propagate.
[[nodiscard]] std::optional<QList<ObjectItem>> ListObjects(const SavedConnection& info, int kind, ListingProgress* progress);

// The same on a connection that is already open (on any thread; `progress` may be null).
[[nodiscard]] QList<ObjectItem> ListObjectsOn(Session& session, int kind, ListingProgress* progress);

// The captions of the rows of type "TABLE"; empty when the connection could not be opened.
[[nodiscard]] QStringList ListTableNames(const SavedConnection& info, ListingProgress* progress = nullptr);
