#include "db/Placeholders.h"

#include "config/SavedConnections.h"
#include "db/ConnectionStringParser.h"
#include "db/ProviderTranslator.h"

namespace {
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The values of a string written by OLE DB rules (see ParseOleDbString). A string that does not
// follow them yields what could be read; the parser reports the fault when it is opened.
QList<ValueSpan> OleDbValues(const QString& s)
{
    QList<ValueSpan> spans;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (IsBlank(s[i]) || s[i] == u';'))
            ++i;
        const qsizetype keyStart = i;
        while (i < n && s[i] != u';' && !(s[i] == u'=' && !(i + 1 < n && s[i + 1] == u'=')))
            i += s[i] == u'=' ? 2 : 1;
        if (i >= n || s[i] != u'=')
            continue;
        ValueSpan v;
        v.key = s.mid(keyStart, i - keyStart).trimmed();
        ++i;
        while (i < n && IsBlank(s[i]))
            ++i;
        if (i < n && (s[i] == u'"' || s[i] == u'\'')) {
            v.quote = s[i];
            v.begin = i++;
            while (i < n) {
                if (s[i] == v.quote) {
                    if (i + 1 < n && s[i + 1] == v.quote) {
                        v.text += v.quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v.text += s[i++];
            }
            v.end = i;
            while (i < n && s[i] != u';')
                ++i;
        } else {
            v.begin = i;
            while (i < n && s[i] != u';')
                ++i;
            qsizetype end = i;
            while (end > v.begin && IsBlank(s[end - 1]))
                --end;
            v.end = end;
            v.text = s.mid(v.begin, end - v.begin);
        }
        spans << v;
    }
    return spans;
}

// Templates that name an ODBC driver or data source (and no OLE DB provider) are ODBC strings.
bool IsOdbcString(const QString& s)
{
    const KeyValueList keys = ParseOdbcString(s);
    return !keys.contains(u"Provider") && (keys.contains(u"Driver") || keys.contains(u"DSN") || keys.contains(u"FILEDSN"));
}

// A value as OLE DB rules read it back: quoted where it holds a separator, a quote at its start
// or blanks at its ends; the quote that was written stays.
QString QuoteOleDbValue(const QString& value, QChar writtenQuote)
{
    const bool needs = value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'')
                       || (!value.isEmpty() && (IsBlank(value.front()) || IsBlank(value.back())));
    if (!needs && writtenQuote.isNull())
        return value;
    QChar quote = writtenQuote.isNull() ? QChar(u'"') : writtenQuote;
    if (writtenQuote.isNull() && value.contains(u'"') && !value.contains(u'\''))
        quote = u'\'';
    return quote + QString(value).replace(quote, QString(quote) + quote) + quote;
}
}   // namespace

QString SubstitutePlaceholders(const QString& text, const SavedConnection& info)
{
    QString s = text;
    s.replace(QStringLiteral("$UserName"), info.userName);
    s.replace(QStringLiteral("$PassWord"), info.password);
    s.replace(QStringLiteral("$Addr"), info.address);
    s.replace(QStringLiteral("$DbName"), info.dbName);
    return s;
}

QString ResolveConnectionString(const QString& templ, const SavedConnection& info)
{
    if (!templ.contains(u'$'))
        return templ;
    const bool odbc = IsOdbcString(templ);
    const QString driver = odbc ? DriverOfOdbcString(templ) : QString();
    const QList<ValueSpan> spans = odbc ? OdbcValueSpans(templ) : OleDbValues(templ);
    QString out;
    qsizetype copied = 0;
    for (const ValueSpan& v : spans) {
        const QString resolved = SubstitutePlaceholders(v.text, info);
        if (resolved == v.text)
            continue;
        out += QStringView(templ).mid(copied, v.begin - copied);
        if (!odbc)
            out += QuoteOleDbValue(resolved, v.quote);
        else if (v.quote == u'{')
            out += u'{' + QString(resolved).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
        else
            out += QuoteOdbcValue(v.key, resolved, driver);
        copied = v.end;
    }
    out += QStringView(templ).mid(copied);
    return out;
}
