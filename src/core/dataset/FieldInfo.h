#pragma once
// A field of a result: how its column is described, how its values are stored, and where it
// comes from.
#include "dataset/FieldTypes.h"

#include <QString>

struct FieldInfo {
    ColumnDescription column;
    FieldType type = FieldType::Unknown;
    Storage storage = Storage::Text;
    int dataSize = 0;
    QString baseCatalog;
    QString baseSchema;
    QString baseTable;    // empty for expressions
    QString baseColumn;
};
