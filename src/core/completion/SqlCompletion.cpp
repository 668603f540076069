/*
 * Decides what to offer at an SQL editor's cursor. OfferCompletion finds the word being typed and
 * offers nothing inside a string or comment. It takes the statement around the cursor and maps
 * that statement's table names and aliases with StatementTableNames. After a dot it gathers the
 * qualifier's columns and a schema's tables; otherwise it gathers keywords, all tables and the
 * columns of the statement's tables. Each candidate is quoted as the catalogue's identifier quote
 * requires, filtered by the typed prefix, sorted and deduplicated.
 */
#include "completion/SqlCompletion.h"

#include "sql/SqlStatements.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
bool IsWordChar(QChar c)
{
    // Because "$" counts as a word character, a name such as a$b is read as one word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The statement around `cursor`, as the database will be sent it: a cursor right after a ";"
// is in the statement that follows.
QString StatementAt(const QString& text, qsizetype cursor, SqlDialect dialect)
{
    // The loop returns the first statement whose span reaches past the cursor, or the one whose
    // span ends the text. The text taken runs only to s.end, not to spanEnd. With no statement,
    // the result is empty and no tables are known.
    SqlStatementReader reader(text, dialect);
    SqlStatement s;
    while (reader.next(s))
        if (cursor < s.spanEnd || s.spanEnd == text.size())
            return text.mid(s.spanStart, s.end - s.spanStart);
    return {};
}

// True when `pos` lies inside a string constant or a comment (up to the end of one that is not
// closed, and of a "--" comment's line): nothing is offered there. Quoted names are names.
bool InLiteralOrComment(const QString& text, qsizetype pos, SqlDialect dialect)
{
    SqlLexer lexer(text, dialect);
    SqlToken t;
    // Scanning stops at the first token that starts at or after pos. A "--" comment, which does
    // not start with '/', runs to its line end, so a cursor right at its end is still inside it; a
    // closed string or block comment ends before it. For "x -- ab" with pos at the end, the result
    // is true.
    while (lexer.next(t) && t.start < pos) {
        if (t.kind != SqlTokenKind::String && t.kind != SqlTokenKind::Comment)
            continue;
        const bool openAtEnd = t.unterminated || (t.kind == SqlTokenKind::Comment && text[t.start] != u'/');
        if (pos < t.end() || (pos == t.end() && openAtEnd))
            return true;
    }
    return false;
}

QString Unquote(QString name)
{
    // Only one outer pair of matching double quotes, backticks or brackets is removed, and the
    // text inside is kept as written.
    name = name.trimmed();
    if (name.size() >= 2
        && ((name.front() == u'"' && name.back() == u'"') || (name.front() == u'`' && name.back() == u'`')
            || (name.front() == u'[' && name.back() == u']')))
        return name.mid(1, name.size() - 2);
    return name;
}

// A possibly quoted, possibly schema-qualified name, without its quotes.
QString UnquoteQualified(const QString& name)
{
    // Each part is either one quoted run or a run of characters that are neither a dot nor
    // whitespace. For example, "My Schema".users becomes My Schema.users.
    static const QRegularExpression part(QStringLiteral(R"("[^"]*"|`[^`]*`|\[[^\]]*\]|[^.\s]+)"));
    QStringList parts;
    for (auto it = part.globalMatch(name); it.hasNext();)
        parts << Unquote(it.next().captured(0));
    return parts.join(u'.');
}

bool IsPlainIdentifier(const QString& name)
{
    // A name must start with an ASCII letter or underscore to be plain. A name with spaces,
    // non-ASCII letters or a leading digit is not plain and gets quoted.
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_$]*$)"));
    return plain.match(name).hasMatch();
}

QString AsWritten(const QString& name, const QString& quote)
{
    // The quote character inside the name is doubled; with brackets only "]" is doubled. For
    // example, a"b with quote " becomes "a""b". A plain name stays bare, and so does any name when
    // the driver has no quote.
    if (IsPlainIdentifier(name) || quote.isEmpty())
        return name;
    if (quote == u"[")
        return u'[' + QString(name).replace(QStringLiteral("]"), QStringLiteral("]]")) + u']';
    return quote + QString(name).replace(quote, quote + quote) + quote;
}

bool StartsWith(const QString& entry, const QString& typed)
{
    // The third case lets a quoted entry match on the text after its opening quote: typed "my"
    // matches "my table" written with its quotes. An empty typed word matches every entry.
    return typed.isEmpty() || entry.startsWith(typed, Qt::CaseInsensitive)
           || (!entry.isEmpty() && !IsPlainIdentifier(entry) && entry.mid(1).startsWith(typed, Qt::CaseInsensitive));
}
}   // namespace

QHash<QString, QString> StatementTableNames(const QString& statement)
{
    static const QString name = QStringLiteral(R"((?:"[^"]*"|`[^`]*`|\[[^\]]*\]|[\w$]+)(?:\s*\.\s*(?:"[^"]*"|`[^`]*`|\[[^\]]*\]|[\w$]+))*)");
    // A source is a name after FROM, JOIN, UPDATE, INTO or a comma. It may be followed by an
    // alias, with or without AS, as long as the alias is not one of the listed clause words.
    static const QRegularExpression source(
        QStringLiteral(R"((?:\bFROM|\bJOIN|\bUPDATE|\bINTO|,)\s+(%1)(?:\s+(?:AS\s+)?(?!(?:FROM|WHERE|JOIN|INNER|LEFT|RIGHT|FULL|CROSS|OUTER|ON|USING|GROUP|ORDER|HAVING|LIMIT|UNION|SET|VALUES|NATURAL|WINDOW|OFFSET|FETCH|FOR|WITH|EXCEPT|INTERSECT|RETURNING|SELECT)\b)([\w$]+|"[^"]*"|`[^`]*`|\[[^\]]*\]))?)")
            .arg(name),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, QString> names;
    for (auto it = source.globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString table = UnquoteQualified(m.captured(1));
        if (table.isEmpty())
            continue;
        // Each table can be found by its full lower-cased name, its last part and its alias. A
        // later match overwrites an earlier one with the same key. For example, "FROM sales.orders
        // o" maps "sales.orders", "orders" and "o" all to sales.orders.
        names.insert(table.toLower(), table);
        const qsizetype dot = table.lastIndexOf(u'.');
        if (dot >= 0)
            names.insert(table.mid(dot + 1).toLower(), table);
        if (m.capturedLength(2) > 0)
            names.insert(Unquote(m.captured(2)).toLower(), table);
    }
    return names;
}

CompletionOffer OfferCompletion(const CompletionRequest& request, const SchemaCatalog& catalog,
                                const QStringList& keywords)
{
    CompletionOffer offer;
    const QString& text = request.text;
    // The cursor is clamped to the text, so an out-of-range request acts at the text's start or
    // end.
    const qsizetype cursor = std::clamp<qsizetype>(request.cursor, 0, text.size());
    qsizetype start = cursor;
    while (start > 0 && IsWordChar(text[start - 1]))
        --start;
    offer.wordStart = start;
    offer.typed = text.mid(start, cursor - start);
    // The test is made at the word's start. Inside a string or comment the offer still carries
    // wordStart and typed, but no entries.
    if (InLiteralOrComment(text, start, request.dialect))
        return offer;

    const QString statement = StatementAt(text, cursor, request.dialect);
    const QHash<QString, QString> tablesHere = StatementTableNames(statement);

    QStringList entries;
    const auto add = [&](const QString& name) {
        // add writes each name as it would have to be typed, quotes included, before comparing it
        // with the prefix. That way a quoted entry can still match.
        const QString written = AsWritten(name, catalog.identifierQuote);
        if (StartsWith(written, offer.typed))
            entries << written;
    };

    if (start > 0 && text[start - 1] == u'.') {
        // The qualifier before the dot: a word or a quoted name.
        qsizetype q = start - 1;
        QString qualifier;
        // For a quoted qualifier, the search runs back from before the closing character to its
        // opening one. For `"My T".`, the qualifier is My T.
        if (q > 0 && (text[q - 1] == u'"' || text[q - 1] == u'`' || text[q - 1] == u']')) {
            const QChar close = text[q - 1];
            const QChar open = close == u']' ? u'[' : close;
            const qsizetype from = text.lastIndexOf(open, q - 2);
            if (from >= 0)
                qualifier = text.mid(from + 1, q - 2 - from);
        } else {
            qsizetype b = q;
            while (b > 0 && IsWordChar(text[b - 1]))
                --b;
            qualifier = text.mid(b, q - b);
        }
        if (qualifier.isEmpty())
            return offer;
        // An alias or a name from the statement resolves to its table. An unknown qualifier is
        // used as written, so "orders." still finds columns without a FROM clause.
        const QString table = tablesHere.value(qualifier.toLower(), qualifier);
        if (const CatalogTable* t = catalog.find(table)) {
            for (const QString& column : t->columns)
                add(column);
        }
        // A schema: its tables.
        for (const CatalogTable& t : catalog.tables)
            if (t.schema.compare(qualifier, Qt::CaseInsensitive) == 0)
                add(t.name);
    } else {
        // With no dot, a word shorter than kCompletionThreshold gets an offer only on an explicit
        // request. After a dot, the offer comes at once.
        if (offer.typed.size() < kCompletionThreshold && !request.explicitRequest)
            return offer;
        // An all-lowercase typed word gives lower-case keywords. A word typed as "Sel", or an
        // empty word, leaves the keywords as listed.
        const bool lower = !offer.typed.isEmpty() && offer.typed == offer.typed.toLower();
        for (const QString& k : keywords)
            if (StartsWith(k, offer.typed))
                entries << (lower ? k.toLower() : k);
        for (const CatalogTable& t : catalog.tables)
            add(t.name);
        // A table can be reached under several keys (full name, last part, alias), but its columns
        // are added only once.
        QSet<QString> seen;
        for (const QString& table : tablesHere)
            if (const CatalogTable* t = catalog.find(table); t && !seen.contains(t->name)) {
                seen.insert(t->name);
                for (const QString& column : t->columns)
                    add(column);
            }
    }
    // The sort ignores case and breaks ties by exact comparison, so identical strings end up side
    // by side for unique. "Name" and "name" both stay.
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    // A word typed out in full needs no offer.
    if (entries.size() == 1 && entries.front() == offer.typed)
        entries.clear();
    offer.entries = entries;
    return offer;
}
