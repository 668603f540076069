/*
 * Turns schema rows and typed names into captions, image indexes, kind filters and quoted
 * SchemaObjects. QuoteIdentifier is the single quoting rule: SchemaObjectOf applies it to a row's
 * schema and name, SchemaObjectNamed applies it to the parts it splits out of explorer text, and
 * SelectAllStatement puts the quoted name into a statement. QuotesClosed scans with the same
 * double-quote rule that SchemaObjectNamed parses by.
 */
#include "db/SchemaObjects.h"

#include "db/CatalogTypes.h"

QString ObjectCaption(const SchemaRow& row)
{
    return row.schema.isEmpty() ? row.name : row.schema + u'.' + row.name;
}

int ObjectImageIndex(const QString& tableType)
{
    if (tableType == QLatin1String("VIEW"))
        return 40;
    if (tableType == QLatin1String("SYSTEM TABLE"))
        return 41;
    return 27;
}

bool ObjectKindAccepts(int kind, const QString& tableType)
{
    switch (kind) {
    case ObjectKindTable: return tableType == QLatin1String("TABLE");
    case ObjectKindView: return tableType == QLatin1String("VIEW");
    case ObjectKindSystemTable: return tableType == QLatin1String("SYSTEM TABLE");
    case ObjectKindAll: return true;
    default: return false;
    }
}

QString QuoteIdentifier(const QString& identifier, const QString& quote)
{
    const QString q = quote.trimmed();
    if (q.isEmpty())
        return identifier;
    if (q == u"[")
        return u'[' + QString(identifier).replace(QStringLiteral("]"), QStringLiteral("]]")) + u']';
    // With quote " the name a"b becomes "a""b".
    return q + QString(identifier).replace(q, q + q) + q;
}

SchemaObject SchemaObjectOf(const SchemaRow& row, const QString& quote)
{
    SchemaObject o{row.schema, row.name, QuoteIdentifier(row.name, quote)};
    if (!row.schema.isEmpty())
        o.quotedName = QuoteIdentifier(row.schema, quote) + u'.' + o.quotedName;
    return o;
}

QString SelectAllStatement(const SchemaObject& object)
{
    return QStringLiteral("select * from ") + object.quotedName;
}

bool QuotesClosed(const QString& text)
{
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'"')
            continue;
        // Inside quotes a pair "" is one literal quote, so its second half is skipped. Any other
        // quote flips the state, so "a""b" ends closed and "a ends open.
        if (quoted && i + 1 < text.size() && text[i + 1] == u'"')
            ++i;
        else
            quoted = !quoted;
    }
    return !quoted;
}

SchemaObject SchemaObjectNamed(const QString& text, const QString& quote)
{
    // Starts with one empty part, so text without a dot gives just a name. Every unquoted dot
    // opens a new part.
    QStringList parts{QString()};
    bool quoted = false;
    const QString t = text.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'"') {
            if (quoted && i + 1 < t.size() && t[i + 1] == u'"') {
                parts.last() += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u'.' && !quoted) {
            parts << QString();
        } else {
            parts.last() += c;
        }
    }
    SchemaObject o;
    o.name = parts.last();
    if (parts.size() > 1)
        o.schema = parts.mid(0, parts.size() - 1).join(u'.');
    o.quotedName = o.schema.isEmpty() ? QuoteIdentifier(o.name, quote)
                                      : QuoteIdentifier(o.schema, quote) + u'.' + QuoteIdentifier(o.name, quote);
    return o;
}
