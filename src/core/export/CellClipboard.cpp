/*
 * Encodes a clipboard table with QDataStream at a fixed Qt 6.0 stream version. The layout is a
 * header, the titles and the row count, then for each row its cell count and each cell as a kind
 * byte followed by its bytes, so rows may differ in length. Decoding rejects a wrong header, an
 * unknown kind or a stream that ran short. PastedTextRows splits plain text into rows and drops a
 * titles line.
 */
#include "export/CellClipboard.h"

#include <QDataStream>
#include <QIODevice>

namespace {
constexpr quint32 kMagic = 0x4B434C50;   // "KCLP"
constexpr quint16 kVersion = 1;
}

QByteArray EncodeClipboardTable(const ClipboardTable& table)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << table.titles << quint32(table.rows.size());
    for (const QList<ClipboardCell>& row : table.rows) {
        out << quint32(row.size());
        for (const ClipboardCell& cell : row)
            out << quint8(cell.kind) << cell.data;
    }
    return data;
}

std::optional<ClipboardTable> DecodeClipboardTable(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, rowCount = 0;
    quint16 version = 0;
    ClipboardTable table;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion)
        return std::nullopt;
    in >> table.titles >> rowCount;
    // Both loops check the stream's status, so a huge count read from damaged data stops at the
    // first failed read. The check after the loops then rejects the table.
    for (quint32 r = 0; r < rowCount && in.status() == QDataStream::Ok; ++r) {
        quint32 cellCount = 0;
        in >> cellCount;
        QList<ClipboardCell> row;
        for (quint32 c = 0; c < cellCount && in.status() == QDataStream::Ok; ++c) {
            quint8 kind = 0;
            ClipboardCell cell;
            in >> kind >> cell.data;
            // Bytes is the last kind declared, so any larger byte is not a kind.
            if (kind > quint8(ClipboardCell::Kind::Bytes))
                return std::nullopt;
            cell.kind = ClipboardCell::Kind(kind);
            row << cell;
        }
        table.rows << row;
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return table;
}

QList<QStringList> PastedTextRows(const QString& text, const QStringList& targetFieldNames)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(u'\n'))
        t.chop(1);
    QList<QStringList> rows;
    if (t.isEmpty())
        return rows;
    for (const QString& line : t.split(u'\n'))
        rows << line.split(u'\t');
    // The titles line of a copy: its cells are a run of the target's field names, in order.
    const QStringList& first = rows.first();
    // Slides the first line's cells along the target's names. Example: with target id, name,
    // price, a first line of name, price matches at start 1 and is dropped, while price, name
    // matches nowhere and stays.
    for (qsizetype start = 0; start + first.size() <= targetFieldNames.size(); ++start)
        if (targetFieldNames.mid(start, first.size()) == first) {
            rows.removeFirst();
            break;
        }
    return rows;
}
