#pragma once
// How rows of the tables schema appear in the object list.
#include <QMetaType>
#include <QString>

struct SchemaRow;

// A listed object as statements name it: schema and name kept apart as the driver gave them
// (a caption is never split at its dot), and both quoted with the driver's identifier quote.
struct SchemaObject {
    QString schema;
    QString name;
    QString quotedName;   // "schema"."name", or "name" without a schema
};
Q_DECLARE_METATYPE(SchemaObject)

// The identifier in the driver's quote character, the character doubled inside; as it is when
// the driver has none (SQL_IDENTIFIER_QUOTE_CHAR " "). "[" quotes as SQL Server's brackets.
[[nodiscard]] QString QuoteIdentifier(const QString& identifier, const QString& quote);
[[nodiscard]] SchemaObject SchemaObjectOf(const SchemaRow& row, const QString& quote);
// A table named as the explorer shows it: "table" or "schema.table", either part possibly in
// double quotes (with "" for a quote inside, and dots kept).
[[nodiscard]] SchemaObject SchemaObjectNamed(const QString& text, const QString& quote);
// Whether every quoted part of such a name is closed ("" inside stands for one quote).
[[nodiscard]] bool QuotesClosed(const QString& text);
// The statement that shows every row of the object.
[[nodiscard]] QString SelectAllStatement(const SchemaObject& object);

// The explorer's object kinds: the index of its kind selector.
enum ObjectKind : int { ObjectKindTable = 0, ObjectKindView = 1, ObjectKindSystemTable = 2, ObjectKindAll = 3 };

// "schema.name", or the name alone when the schema is empty.
[[nodiscard]] QString ObjectCaption(const SchemaRow& row);
// 27 for "TABLE", 40 for "VIEW", 41 for "SYSTEM TABLE", 27 otherwise (exact comparison).
[[nodiscard]] int ObjectImageIndex(const QString& tableType);
// Whether a row of this type is listed for the kind; any other kind accepts nothing.
[[nodiscard]] bool ObjectKindAccepts(int kind, const QString& tableType);
