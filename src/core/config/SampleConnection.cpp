#include "config/SampleConnection.h"

#include "config/SavedConnections.h"

#include <QFileInfo>

void AddSampleConnection()
{
    const QString path = qEnvironmentVariable("KESTRINE_SAMPLE_DB");
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QString name = QStringLiteral("Sample shop");
    for (const ConnectionInfoPtr& info : ListConnections(QString::fromLatin1(kCustomConnect)))
        if (info->Name == name)
            return;
    AddConnection(QString::fromLatin1(kCustomConnect), name, QString(), QString(), QString(),
                  QStringLiteral("Driver=SQLite3;Database=") + QFileInfo(path).absoluteFilePath(), QString(), QString());
}
