/*
 * Parses decoded INI text into a hash of sections, each a hash of keys, with all names
 * lower-cased. Lookups lower-case their arguments the same way, so matching ignores case. loadFile
 * reads the raw bytes, fromGbk decodes them from GBK, and parse builds the table.
 */
#include "lang/IniTable.h"

#include "lang/GbkCodec.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// Strips only spaces and tabs from both ends, not other whitespace; for example "\t key  " gives
// "key".
QString trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}
}

IniTable IniTable::parse(const QString& text)
{
    IniTable table;
    QHash<QString, QString>* section = nullptr;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& rawLine : text.split(lineBreak)) {
        const QString line = trimBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // A line that starts with "[" but has no "]" is not a header; it falls through and is
        // tried as a key line.
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 0) {
                // operator[] creates the section when it is new, so a repeated header reopens the
                // same hash and the keys already in it keep winning.
                section = &table.m_sections[trimBlanks(QStringView(line).mid(1, close - 1)).toLower()];
                continue;
            }
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before any header are dropped, and so are lines with no "=" or with "=" as their
        // first character.
        if (!section || eq <= 0)
            continue;
        const QString key = trimBlanks(QStringView(line).left(eq)).toLower();
        // The contains check keeps the first value of a repeated key; an empty key is never
        // stored.
        if (!key.isEmpty() && !section->contains(key))
            section->insert(key, trimBlanks(QStringView(line).mid(eq + 1)));
    }
    return table;
}

IniTable IniTable::fromGbk(const QByteArray& bytes)
{
    return parse(DecodeGbk(bytes));
}

std::optional<IniTable> IniTable::loadFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromGbk(file.readAll());
}

bool IniTable::contains(const QString& section, const QString& key) const
{
    const auto s = m_sections.constFind(section.toLower());
    return s != m_sections.cend() && s->contains(key.toLower());
}

QString IniTable::value(const QString& section, const QString& key) const
{
    const auto s = m_sections.constFind(section.toLower());
    return s == m_sections.cend() ? QString() : s->value(key.toLower());
}

qsizetype IniTable::size() const
{
    // Counts the entries of all sections together.
    qsizetype n = 0;
    for (const auto& s : m_sections)
        n += s.size();
    return n;
}
