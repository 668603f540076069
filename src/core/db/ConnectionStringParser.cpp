/*
 * Reads connection strings into a KeyValueList under OLE DB or ODBC rules. KeyValueList keeps its
 * items in written order in m_items, and m_index maps each case-folded key to its position; set
 * and remove keep the two in step. ParseOleDbString rejects malformed text with an AppError that
 * names the 1-based position. OdbcValueSpans instead skips what it cannot read and records where
 * each value stands, and ParseOdbcString builds its list from those spans.
 */
#include "db/ConnectionStringParser.h"

#include "base/AppError.h"
#include "base/PasswordMask.h"
#include "lang/LanguageText.h"

namespace {
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The position is reported 1-based, and passwords are masked in the string before it goes into the
// message.
[[noreturn]] void malformed(const QString& text, qsizetype at, const char* english, const char* chinese)
{
    throw AppError(OwnText("Malformed connection string at character %1: %2.\n%3",
                           "连接串格式错误，位于第 %1 个字符：%2。\n%3")
                       .arg(at + 1)
                       .arg(OwnText(english, chinese), MaskPasswords(text)));
}
}

qsizetype KeyValueList::indexOf(QStringView key) const
{
    // Keys are case-folded before lookup, so "PROVIDER" and "provider" find the same item; -1
    // means absent.
    return m_index.value(key.toString().toCaseFolded(), -1);
}

std::optional<QString> KeyValueList::value(QStringView key) const
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return std::nullopt;
    return m_items[i].value;
}

std::optional<QString> KeyValueList::firstOf(std::initializer_list<const char*> keys) const
{
    // Keys are tried in the order given, and a present key with an empty value still stops the
    // search.
    for (const char* k : keys)
        if (auto v = value(QString::fromLatin1(k)))
            return v;
    return std::nullopt;
}

void KeyValueList::set(const QString& key, const QString& value)
{
    const qsizetype i = indexOf(key);
    if (i >= 0) {
        m_items[i].value = value;
    } else {
        // A new key keeps its written spelling in m_items, while m_index stores its case-folded
        // form pointing at the appended position.
        m_index.insert(key.toCaseFolded(), m_items.size());
        m_items.append({key, value});
    }
}

void KeyValueList::remove(QStringView key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return;
    m_items.removeAt(i);
    // Removing an item shifts every later item down by one, so the whole index is rebuilt from the
    // items that remain.
    m_index.clear();
    for (qsizetype k = 0; k < m_items.size(); ++k)
        m_index.insert(m_items[k].key.toCaseFolded(), k);
}

KeyValueList ParseOleDbString(const QString& text)
{
    KeyValueList list;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (isBlank(text[i]) || text[i] == u';'))
            ++i;
        if (i >= n)
            break;
        // Key, up to a single "=" ("==" is an "=" inside the key).
        const qsizetype keyStart = i;
        // Example: for `a==b = "x;""y""";` this loop gives key "a=b " (trimmed to "a=b"), and the
        // quoted branch below gives the value x;"y".
        QString key;
        bool haveEquals = false;
        while (i < n) {
            if (text[i] == u'=') {
                if (i + 1 < n && text[i + 1] == u'=') {
                    key += u'=';
                    i += 2;
                    continue;
                }
                haveEquals = true;
                ++i;
                break;
            }
            if (text[i] == u';')
                break;
            key += text[i++];
        }
        key = key.trimmed();
        // A ";" met before any "=" leaves haveEquals false, and that is reported as malformed.
        if (!haveEquals)
            malformed(text, keyStart, "\"=\" expected after a key", "键之后缺少“=”");
        if (key.isEmpty())
            malformed(text, keyStart, "key expected before \"=\"", "“=”之前缺少键");

        while (i < n && isBlank(text[i]))
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i];
            const qsizetype quoteStart = i++;
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                malformed(text, quoteStart, "unclosed quote", "引号未闭合");
            while (i < n && isBlank(text[i]))
                ++i;
            // After a closing quote, only blanks may come before the next ";" or the end of the
            // string.
            if (i < n && text[i] != u';')
                malformed(text, i, "\";\" expected after a quoted value", "带引号的值之后缺少“;”");
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u';')
                ++i;
            // An unquoted value runs to the next ";" and loses its surrounding blanks, so it
            // cannot itself hold a ";".
            value = text.mid(start, i - start).trimmed();
        }
        // A second Provider is dropped, so the first one written stays; any other repeated key is
        // overwritten through set.
        if (key.compare(u"Provider", Qt::CaseInsensitive) == 0 && list.contains(u"Provider"))
            continue;
        list.set(key, value);
    }
    return list;
}

QList<ValueSpan> OdbcValueSpans(const QString& text)
{
    QList<ValueSpan> spans;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype semi = text.indexOf(u';', i);
        const qsizetype segmentEnd = semi < 0 ? n : semi;
        // The "=" is searched for only within the segment up to its ";", so a segment such as
        // "abc" with no "=" is skipped whole.
        const qsizetype inSegment = QStringView(text).mid(i, segmentEnd - i).indexOf(u'=');
        if (inSegment < 0) {   // a segment without "="
            i = segmentEnd + 1;
            continue;
        }
        const qsizetype eq = i + inSegment;
        ValueSpan v;
        v.key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        v.begin = i;
        // A braced value may span ";". Example: `Driver={a;}}b};PWD=x` gives text "a;}b", with
        // begin at "{" and end just after "}", and then PWD=x.
        if (i < n && text[i] == u'{') {
            v.quote = u'{';
            ++i;
            while (i < n) {
                if (text[i] == u'}') {
                    if (i + 1 < n && text[i + 1] == u'}') {
                        v.text += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v.text += text[i++];
            }
            v.end = i;
            const qsizetype next = text.indexOf(u';', i);
            i = next < 0 ? n : next + 1;
        } else {
            v.end = segmentEnd;
            v.text = text.mid(i, segmentEnd - i);
            i = segmentEnd + 1;
        }
        spans << v;
    }
    return spans;
}

KeyValueList ParseOdbcString(const QString& text)
{
    KeyValueList list;
    for (const ValueSpan& v : OdbcValueSpans(text))
        if (!v.key.isEmpty() && !list.contains(v.key))
            list.set(v.key, v.text);
    return list;
}
