/*
 * Plans how a file's columns land in a database table. MapColumns pairs file columns with target
 * fields, and ImportedValue turns each field's text into a value or NULL. ColumnTypeName,
 * TypeWithParameters and CreateTableStatement spell out a new table's column types. The functions
 * keep no state. CreateTableStatement falls back to ColumnTypeName when the caller's OwnTypeName
 * gives nothing.
 */
#include "import/ImportColumns.h"

#include "db/SchemaObjects.h"

#include <QSet>

std::vector<int> MapColumns(const QStringList& fileColumns, const QStringList& targetFields, MapColumnsBy by)
{
    // Every entry starts at -1, so a file column with no matching field stays skipped, as does one
    // past the last field by position. For example, three file columns and two fields by position
    // give [0, 1, -1].
    std::vector<int> map(std::size_t(fileColumns.size()), -1);
    if (by == MapColumnsBy::Position) {
        for (qsizetype i = 0; i < fileColumns.size() && i < targetFields.size(); ++i)
            map[std::size_t(i)] = int(i);
        return map;
    }
    // Fields already claimed by an earlier column. A later file column whose name repeats an
    // earlier one finds nothing and stays -1: file "Id", " name ", "ID" against fields "id",
    // "Name" gives [0, 1, -1].
    QSet<int> taken;
    for (qsizetype i = 0; i < fileColumns.size(); ++i) {
        const QString name = fileColumns[i].trimmed();
        for (qsizetype f = 0; f < targetFields.size(); ++f) {
            if (!taken.contains(int(f)) && name.compare(targetFields[f].trimmed(), Qt::CaseInsensitive) == 0) {
                map[std::size_t(i)] = int(f);
                taken.insert(int(f));
                break;
            }
        }
    }
    return map;
}

std::optional<QString> ImportedValue(const DelimitedField& field, bool targetIsText, const QString& nullText)
{
    if (field.absent)
        return std::nullopt;
    // Only an unquoted field equal to a non-empty NULL text counts. With the NULL text \N, the
    // field \N is NULL, but "\N" in quotes stays a two-character text.
    const bool isNullText = !nullText.isEmpty() && !field.quoted && field.text == nullText;
    if (!targetIsText) {
        if (field.text.isEmpty() || isNullText)
            return std::nullopt;
        return field.text;
    }
    if (isNullText)
        return std::nullopt;
    // Checked after the NULL text test, so once a NULL text is set, an empty field of either kind
    // reaches the return below as empty text.
    if (nullText.isEmpty() && field.text.isEmpty() && !field.quoted)
        return std::nullopt;
    return field.text;
}

QString ColumnTypeName(DatabaseKind kind, const ColumnGuess& g)
{
    // Precision counts the digits on both sides of the point and is at least 1. Ten integer digits
    // with scale 2 give 12, so Postgres gets numeric(12,2); a guess of 0 and 0 still gives
    // precision 1.
    const int precision = std::max(1, g.integerDigits + g.scale);
    const QString decimal = QStringLiteral("%1(%2,%3)");
    switch (kind) {
    case DatabaseKind::Sqlite:
        switch (g.type) {
        case ImportType::Integer: return QStringLiteral("INTEGER");
        // NUMERIC keeps a number only as a 64-bit integer or a double: more digits than a double
        // carries stay text, so nothing is rounded.
        case ImportType::Decimal:
            // For example, 10 integer digits with scale 2 give NUMERIC(12,2), while 14 integer
            // digits with scale 4 give precision 18 and fall to TEXT.
            return precision <= 15 ? decimal.arg(QStringLiteral("NUMERIC")).arg(precision).arg(g.scale)
                                   : QStringLiteral("TEXT");
        case ImportType::Double: return QStringLiteral("REAL");
        case ImportType::Date: return QStringLiteral("DATE");
        case ImportType::Time: return QStringLiteral("TIME");
        case ImportType::Timestamp: return QStringLiteral("TIMESTAMP");
        case ImportType::Bytes: return QStringLiteral("BLOB");
        case ImportType::Text: return QStringLiteral("TEXT");
        }
        break;
    case DatabaseKind::Postgres:
        switch (g.type) {
        case ImportType::Integer: return QStringLiteral("bigint");
        case ImportType::Decimal: return decimal.arg(QStringLiteral("numeric")).arg(precision).arg(g.scale);
        case ImportType::Double: return QStringLiteral("double precision");
        case ImportType::Date: return QStringLiteral("date");
        case ImportType::Time: return QStringLiteral("time");
        case ImportType::Timestamp: return QStringLiteral("timestamp");
        case ImportType::Bytes: return QStringLiteral("bytea");
        case ImportType::Text: return QStringLiteral("text");
        }
        break;
    case DatabaseKind::MariaDb:
        switch (g.type) {
        case ImportType::Integer: return QStringLiteral("BIGINT");
        // DECIMAL holds at most 65 digits, 30 after the point.
        case ImportType::Decimal:
            // A guess that is too wide, such as precision 70 or scale 31, becomes DOUBLE instead.
            return precision <= 65 && g.scale <= 30 ? decimal.arg(QStringLiteral("DECIMAL")).arg(precision).arg(g.scale)
                                                    : QStringLiteral("DOUBLE");
        case ImportType::Double: return QStringLiteral("DOUBLE");
        case ImportType::Date: return QStringLiteral("DATE");
        case ImportType::Time: return QStringLiteral("TIME(6)");
        case ImportType::Timestamp: return QStringLiteral("DATETIME(6)");
        case ImportType::Bytes: return QStringLiteral("LONGBLOB");
        case ImportType::Text:
            // A longest value up to 255 gets a VARCHAR of that size, at least 1: longest 40 gives
            // VARCHAR(40), longest 0 gives VARCHAR(1), and longest 300 gives LONGTEXT.
            return g.longest <= 255 ? QStringLiteral("VARCHAR(%1)").arg(std::max(1, g.longest)) : QStringLiteral("LONGTEXT");
        }
        break;
    case DatabaseKind::SqlServer:
        switch (g.type) {
        case ImportType::Integer: return QStringLiteral("BIGINT");
        case ImportType::Decimal:
            // Above 38 digits the column becomes FLOAT.
            return precision <= 38 ? decimal.arg(QStringLiteral("DECIMAL")).arg(precision).arg(g.scale)
                                   : QStringLiteral("FLOAT");
        case ImportType::Double: return QStringLiteral("FLOAT");
        case ImportType::Date: return QStringLiteral("DATE");
        case ImportType::Time: return QStringLiteral("TIME");
        case ImportType::Timestamp: return QStringLiteral("DATETIME2");
        case ImportType::Bytes: return QStringLiteral("VARBINARY(MAX)");
        case ImportType::Text: return QStringLiteral("NVARCHAR(MAX)");
        }
        break;
    // Unlisted kinds, and any type for which a case above did not return, fall to the standard
    // names below.
    default: break;
    }
    // Other databases: the SQL standard's names.
    switch (g.type) {
    case ImportType::Integer: return QStringLiteral("BIGINT");
    case ImportType::Decimal: return decimal.arg(QStringLiteral("DECIMAL")).arg(precision).arg(g.scale);
    case ImportType::Double: return QStringLiteral("DOUBLE PRECISION");
    case ImportType::Date: return QStringLiteral("DATE");
    case ImportType::Time: return QStringLiteral("TIME");
    case ImportType::Timestamp: return QStringLiteral("TIMESTAMP");
    // Bytes get half the longest guess, at least 1: longest 10 gives VARBINARY(5), and longest 1
    // gives VARBINARY(1).
    case ImportType::Bytes: return QStringLiteral("VARBINARY(%1)").arg(std::max(1, g.longest / 2));
    case ImportType::Text: return QStringLiteral("VARCHAR(%1)").arg(std::max(1, g.longest));
    }
    // Reached only when the guessed type matches none of the cases above.
    return QStringLiteral("VARCHAR(255)");
}

QString TypeWithParameters(const QString& name, const QString& createParams, const ColumnGuess& g)
{
    // The driver's parameter text is matched by words after lowercasing. Text naming both
    // precision and scale gets the decimal form: name DECIMAL with 10 integer digits and scale 2
    // gives DECIMAL(12,2).
    const QString params = createParams.toLower();
    if (params.contains(QLatin1String("precision")) && params.contains(QLatin1String("scale")))
        return QStringLiteral("%1(%2,%3)").arg(name).arg(std::max(1, g.integerDigits + g.scale)).arg(g.scale);
    // Any text mentioning length takes one size: the longest value, halved for bytes, at least 1.
    // For example, "max length" for VARCHAR with longest 40 gives VARCHAR(40).
    if (params.contains(QLatin1String("length")))
        return QStringLiteral("%1(%2)").arg(name).arg(std::max(1, g.type == ImportType::Bytes ? g.longest / 2 : g.longest));
    return name;
}

QString CreateTableStatement(DatabaseKind kind, const QString& quotedTable, const std::vector<NewColumn>& columns,
                             const QString& quote, const OwnTypeName& own)
{
    QStringList parts;
    QSet<QString> used;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        QString name = columns[i].name.trimmed();
        // Names are trimmed and compared lowercased. An empty name, or one repeating an earlier
        // name in any case, is replaced by its 1-based position: "a", "A", "" become a, column_2,
        // column_3.
        if (name.isEmpty() || used.contains(name.toLower()))
            name = QStringLiteral("column_%1").arg(i + 1);
        used.insert(name.toLower());
        // The caller's own type name is asked first. With no callback, or nullopt from it, the
        // generic choice for the database kind is used.
        const std::optional<QString> ownName = own ? own(columns[i].guess) : std::nullopt;
        parts << QuoteIdentifier(name, quote) + u' ' + (ownName ? *ownName : ColumnTypeName(kind, columns[i].guess));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedTable, parts.join(QStringLiteral(", ")));
}
