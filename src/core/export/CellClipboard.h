#pragma once
// The grid's own clipboard form, put beside the text forms when cells are copied: the titles
// apart from the values, NULL apart from the empty text, bytes as bytes. A paste into a grid
// of this program reads it back exactly; other programs see only the text forms.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

inline constexpr char kCellClipboardMimeType[] = "application/x-kestrine-cells";

struct ClipboardCell {
    enum class Kind : quint8 { Null, Text, Bytes };
    Kind kind = Kind::Null;
    QByteArray data;   // UTF-8 text, or the bytes

    static ClipboardCell null() { return {}; }
    static ClipboardCell text(const QString& t) { return {Kind::Text, t.toUtf8()}; }
    static ClipboardCell bytes(QByteArray b) { return {Kind::Bytes, std::move(b)}; }
};

struct ClipboardTable {
    QStringList titles;
    QList<QList<ClipboardCell>> rows;
};

[[nodiscard]] QByteArray EncodeClipboardTable(const ClipboardTable& table);
// nullopt for data that is not a table of this form (another version, damaged).
[[nodiscard]] std::optional<ClipboardTable> DecodeClipboardTable(const QByteArray& data);

// Plain text pasted from anywhere: lines of tab-separated cells (a final line end ignored). A
// first line whose cells are field names of the target, in the target's order, is the titles
// line of a copy and is dropped.
[[nodiscard]] QList<QStringList> PastedTextRows(const QString& text, const QStringList& targetFieldNames);
