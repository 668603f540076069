#pragma once
// How rows of the tables schema appear in the object list.
#include <QString>

struct SchemaRow;

// The explorer's object kinds: the index of its kind selector.
enum ObjectKind : int { ObjectKindTable = 0, ObjectKindView = 1, ObjectKindSystemTable = 2, ObjectKindAll = 3 };

// "schema.name", or the name alone when the schema is empty.
[[nodiscard]] QString ObjectCaption(const SchemaRow& row);
// 27 for "TABLE", 40 for "VIEW", 41 for "SYSTEM TABLE", 27 otherwise (exact comparison).
[[nodiscard]] int ObjectImageIndex(const QString& tableType);
// Whether a row of this type is listed for the kind; any other kind accepts nothing.
[[nodiscard]] bool ObjectKindAccepts(int kind, const QString& tableType);
