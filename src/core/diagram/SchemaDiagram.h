#pragma once
// What a schema diagram shows, read from a session's catalogue: a box per table with its columns
// (type, primary-key and foreign-key marks, NOT NULL) and an edge per foreign key from the
// referencing columns to the referenced ones (a composite key is one edge; a self-reference and
// several keys between the same tables are kept).
#include "db/SchemaObjects.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class Session;

struct DiagramColumn {
    QString name;
    QString type;
    bool primaryKey = false;
    bool foreignKey = false;
    bool notNull = false;
};

struct DiagramTable {
    SchemaObject object;
    std::vector<DiagramColumn> columns;
};

struct DiagramEdge {
    QString name;                 // the key's name where the database gives one
    int from = 0;                 // the referencing table
    int to = 0;                   // the referenced table
    QStringList fromColumns;
    QStringList toColumns;
};

struct SchemaDiagram {
    std::vector<DiagramTable> tables;
    std::vector<DiagramEdge> edges;
    // References to tables outside the diagram are left out; how many were.
    int outsideReferences = 0;
};

// The tables given (all of the session's tables when none), in that order. Throws what the
// catalogue throws.
[[nodiscard]] SchemaDiagram ReadSchemaDiagram(Session& session, const QList<SchemaObject>& tables = {});

// The tables given and, one step out, the tables they refer to (`referenced`) and the tables
// that refer to them (`referencing`), each once, the given ones first.
[[nodiscard]] QList<SchemaObject> TablesWithNeighbours(Session& session, const QList<SchemaObject>& tables,
                                                       bool referenced, bool referencing);
