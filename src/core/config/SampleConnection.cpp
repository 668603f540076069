/*
 * Adds the sample SQLite connection named by an environment variable, unless one of that name is
 * already saved.
 */
#include "config/SampleConnection.h"

#include "config/SavedConnections.h"

#include <QFileInfo>

bool AddSampleConnection()
{
    const QString path = qEnvironmentVariable("KESTRINE_SAMPLE_DB");
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const QString name = QString::fromLatin1(kSampleConnectionName);
    for (const SavedConnectionPtr& info : ListConnections(QString::fromLatin1(kCustomConnect)))
        if (info->name == name)
            return true;
    AddConnection(QString::fromLatin1(kCustomConnect), name, QString(), QString(), QString(),
                  QStringLiteral("Driver=SQLite3;Database=") + QFileInfo(path).absoluteFilePath(), QString(), QString());
    // AddConnection returns nothing, so success is judged by whether the name now exists under the
    // type.
    return ConnectionNameTaken(QString::fromLatin1(kCustomConnect), name);
}
