#pragma once
// Reads a schema diagram on a session of its own, off the interface thread, so that result
// windows and the explorer stay usable; the diagram comes back as a signal on the owner's thread.
#include "db/ConnectionProfile.h"
#include "diagram/SchemaDiagram.h"

#include <QObject>

class SessionWorker;

class DiagramController : public QObject {
    Q_OBJECT
public:
    explicit DiagramController(QObject* parent = nullptr);
    // Opens the session and reads the tables given (every table when none): diagramRead, then.
    void read(const ConnectionProfile& profile, const QList<SchemaObject>& tables = {});
    // Reads the tables given and, one step out, those they refer to and/or that refer to them,
    // on the session read() opened.
    void readWithNeighbours(const QList<SchemaObject>& tables, bool referenced, bool referencing);

signals:
    // `error` is empty when the diagram was read.
    void diagramRead(const SchemaDiagram& diagram, const QString& error);

private:
    SessionWorker* m_worker;
};
