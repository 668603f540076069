/*
 * Produces the StructureRows that a structure view shows, either from a Dataset holding the result
 * of FieldStructureQuery or from Session::columns. CatalogStructure fills seven fixed titles with
 * one row per column. StructureRowsOf copies a result's titles and cells as texts and keeps SQL
 * NULL as nullopt.
 */
#include "db/FieldStructure.h"

#include "dataset/Dataset.h"
#include "db/Session.h"

bool HasSqlServerSystemTables(const QString& dbmsName)
{
    // Matches any DBMS name containing "SQL Server" in any case, such as "Microsoft SQL Server".
    return dbmsName.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive);
}

QString FieldStructureQuery()
{
    // The LEFT JOIN keeps columns that have no description row in SysProperties, giving them a
    // NULL Value; the "?" takes the object's name.
    const QStringList lines = {
        QStringLiteral("SELECT"),
        QStringLiteral("    SysColumns.name as FieldName,"),
        QStringLiteral("\t SysTypes.name as FieldType,"),
        QStringLiteral("    SysColumns.Length,"),
        QStringLiteral("    SysProperties.Value"),
        QStringLiteral("  FROM SysObjects,"),
        QStringLiteral("  SysTypes,"),
        QStringLiteral("  SysColumns "),
        QStringLiteral("  LEFT JOIN SysProperties"),
        QStringLiteral("  ON (Syscolumns.Id   =   Sysproperties.Id   AND   Syscolumns.Colid = Sysproperties.Smallid)"),
        QStringLiteral("  WHERE (Sysobjects.Xtype   ='u' OR Sysobjects.Xtype   ='v')"),
        QStringLiteral("  AND Sysobjects.Id = Syscolumns.Id "),
        QStringLiteral("  AND SysTypes.XType = Syscolumns.XType "),
        QStringLiteral("  AND Sysobjects.name = ? "),
        QStringLiteral("  and SysTypes.UserType<100"),
        QStringLiteral(" ORDER BY smallid "),
    };
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

StructureRows CatalogStructure(Session& session, const SchemaObject& object)
{
    StructureRows out;
    out.names = {QStringLiteral("FieldName"), QStringLiteral("FieldType"), QStringLiteral("Length"),
                 QStringLiteral("Description"), QStringLiteral("Nullable"), QStringLiteral("Key"),
                 QStringLiteral("Default")};
    const QList<ColumnDefinition> columns = session.columns(object);
    for (const ColumnDefinition& c : columns) {
        QList<std::optional<QString>> row;
        row << c.name << c.typeName;
        // A column with no known size or nullability gets nullopt rather than a text.
        row << (c.size ? std::optional<QString>(QString::number(*c.size)) : std::nullopt);
        row << c.remarks;
        row << (c.nullable ? std::optional<QString>(*c.nullable ? QStringLiteral("YES") : QStringLiteral("NO"))
                           : std::nullopt);
        // A column outside the key gets an empty string, not nullopt.
        row << (c.keyPosition == 0 ? QString() : QStringLiteral("PK"));
        row << c.defaultValue;
        out.rows.append(row);
    }
    // Composite keys say each column's place in the key.
    int keyColumns = 0;
    for (const ColumnDefinition& c : columns)
        keyColumns += c.keyPosition > 0;
    // Example: key positions 1 and 2 give "PK 1" and "PK 2", while a lone key column keeps plain
    // "PK". Rows line up with columns by index because one row was appended per column, and index
    // 5 is the Key title.
    if (keyColumns > 1)
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].keyPosition > 0)
                out.rows[i][5] = QStringLiteral("PK %1").arg(columns[i].keyPosition);
    return out;
}

StructureRows StructureRowsOf(const Dataset& result)
{
    StructureRows out;
    // A closed result gives no titles and no rows.
    if (!result.isOpen())
        return out;
    out.names = result.fieldNames();
    for (qint64 r = 0; r < result.recordCount(); ++r) {
        QList<std::optional<QString>> row;
        for (int f = 0; f < result.fieldCount(); ++f)
            row << (result.isNull(r, f) ? std::nullopt : std::optional<QString>(result.displayText(r, f)));
        out.rows.append(std::move(row));
    }
    return out;
}
