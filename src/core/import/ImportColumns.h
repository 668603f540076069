#pragma once
// Where the columns of an imported file go, what each field's text becomes (NULL or a value),
// and the CREATE TABLE for a new table in the database's own dialect.
#include "db/DatabaseKind.h"
#include "import/DelimitedReader.h"
#include "import/TypeGuess.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

enum class MapColumnsBy { Name, Position };

// For each file column, the index of the target field it fills, or -1 when it is skipped. By
// name: the header's name matched to a field without regard to letter case or surrounding
// spaces. By position: the n-th column fills the n-th field.
[[nodiscard]] std::vector<int> MapColumns(const QStringList& fileColumns, const QStringList& targetFields,
                                          MapColumnsBy by);

// What a field read from a file stores: nullopt for NULL. For a target that is not text, an empty
// field (quoted or not) and the NULL text are NULL. For a text target, with no NULL text chosen
// an unquoted empty field is NULL and "" an empty text (PostgreSQL's CSV rule); with one chosen,
// that text unquoted is NULL and every empty field an empty text.
[[nodiscard]] std::optional<QString> ImportedValue(const DelimitedField& field, bool targetIsText,
                                                   const QString& nullText);

struct NewColumn {
    QString name;
    ColumnGuess guess;
};

// The type a guessed column gets in a new table of this database.
[[nodiscard]] QString ColumnTypeName(DatabaseKind kind, const ColumnGuess& guess);
// The database's own name for a guessed type, where it can say (an ODBC driver's type list).
using OwnTypeName = std::function<std::optional<QString>(const ColumnGuess& guess)>;
// CREATE TABLE `quotedTable` with the columns, names quoted with `quote`; empty or repeated
// names become column_N. `own` names the types first where given.
[[nodiscard]] QString CreateTableStatement(DatabaseKind kind, const QString& quotedTable, const std::vector<NewColumn>& columns,
                                           const QString& quote, const OwnTypeName& own = {});

// A type from an ODBC driver's list as a column's type: "DECIMAL(12,2)" when it takes a
// precision and scale, "VARCHAR(40)" when it takes a length, else its name alone.
[[nodiscard]] QString TypeWithParameters(const QString& name, const QString& createParams, const ColumnGuess& guess);
