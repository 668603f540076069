/*
 * Builds filter texts in the grammar that ParseFilter reads. Field names and values are quoted so
 * that parsing the text back yields the same names and values. It also formats lists of field
 * names for copying, one per line or comma-separated.
 */
#include "dataset/FilterTexts.h"

namespace {
bool IsBlankText(const QString& text)
{
    // Any character at or below the space counts as blank, so a value made only of tabs or line
    // breaks produces no filter.
    for (const QChar c : text)
        if (c > u' ')
            return false;
    return true;
}

// A field name as the filter reads it: in brackets when it holds blanks or operator signs.
QString FieldName(const QString& name)
{
    // These are the same stop characters as the parser's bare field name, so a name that would be
    // cut short gets brackets: "Unit Price" becomes [Unit Price].
    for (const QChar c : name)
        if (c.isSpace() || c == u'=' || c == u'<' || c == u'>' || c == u'(' || c == u')' || c == u'\'')
            return u'[' + name + u']';
    return name;
}

QString Doubled(const QString& value)
{
    return QString(value).replace(u'\'', QStringLiteral("''"));
}
}   // namespace

QString PanelFilterText(const QStringList& tickedFields, int comparison, const QString& conjunction,
                        const QString& value)
{
    if (tickedFields.isEmpty() || IsBlankText(value))
        return {};
    QStringList conditions;
    for (const QString& field : tickedFields)
        conditions << (comparison == 0 ? FieldName(field) + QStringLiteral(" Like '%") + Doubled(value) + QStringLiteral("%'")
                                       : FieldName(field) + QStringLiteral(" = '") + Doubled(value) + u'\'');
    // With fields A and B, comparison 0, conjunction "AND" and value x, the result is "A Like
    // '%x%' AND \r\nB Like '%x%'". The parser treats the CR LF as blanks.
    return conditions.join(u' ' + conjunction + QStringLiteral(" \r\n"));
}

QString CommandFilterText(const QString& field, const QString& op, const QString& value)
{
    // No blank is needed before the operator, because a bare field name stops at "=", "<" and ">".
    return FieldName(field) + op + u'\'' + Doubled(value) + u'\'';
}

QString FieldListLines(const QStringList& names)
{
    QString out;
    for (const QString& name : names)
        out += name + QStringLiteral("\r\n");
    return out;
}

QString FieldListCommas(const QStringList& names)
{
    QStringList parts;
    for (const QString& name : names) {
        bool quote = false;
        for (const QChar c : name)
            quote = quote || c <= u' ' || c == u',' || c == u'"';
        parts << (quote ? u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"' : name);
    }
    return parts.join(u',');
}
