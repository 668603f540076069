#pragma once
// Key/value lists of connection strings, read by OLE DB rules (what the stored templates are
// written in) or by ODBC rules (what drivers read).
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

struct ConnectionKey {
    QString key;
    QString value;
};

// Keys are compared without regard to case; each key appears once. Lookups do not depend on the
// number of keys, so reading a string stays linear in its length.
class KeyValueList {
public:
    [[nodiscard]] const QList<ConnectionKey>& items() const { return m_items; }
    [[nodiscard]] bool contains(QStringView key) const { return indexOf(key) >= 0; }
    [[nodiscard]] std::optional<QString> value(QStringView key) const;
    // The value of the first of the keys that is present.
    [[nodiscard]] std::optional<QString> firstOf(std::initializer_list<const char*> keys) const;
    // Replaces the value of an existing key in place, or appends the key.
    void set(const QString& key, const QString& value);
    void remove(QStringView key);
    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty(); }

private:
    [[nodiscard]] qsizetype indexOf(QStringView key) const;
    QList<ConnectionKey> m_items;
    QHash<QString, qsizetype> m_index;   // lower-case key -> position in m_items

    friend KeyValueList ParseOleDbString(const QString& text);
};

// OLE DB rules: "key=value" pairs separated by ";", blanks around keys and values ignored,
// values may be quoted with " or ' (the quote doubled inside stands for itself), "==" in a key
// is a literal "=", a repeated key takes the last value except Provider, which keeps the first.
// Throws AppError naming the position for a string that does not follow them.
[[nodiscard]] KeyValueList ParseOleDbString(const QString& text);

// Where one value stands in a connection string: [begin, end) covers it as written (with its
// quotes or braces), `text` is what it means, `quote` the quote or brace it was written in.
struct ValueSpan {
    QString key;
    qsizetype begin = 0;
    qsizetype end = 0;
    QString text;
    QChar quote;
};

// ODBC rules, value by value in the order written (a key may repeat; the first one counts).
[[nodiscard]] QList<ValueSpan> OdbcValueSpans(const QString& text);

// ODBC rules: values may be braced with "}}" standing for "}". Never fails: what cannot be
// read is skipped.
[[nodiscard]] KeyValueList ParseOdbcString(const QString& text);

