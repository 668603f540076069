/*
 * Parses XML into a DOM in two passes: a streaming scan counts element depth and stops at the
 * first element past kMaxXmlDepth, then QDomDocument::setContent builds the tree. Either failure
 * fills the optional error text.
 */
#include "config/XmlReading.h"

#include <QXmlStreamReader>

namespace {
// The line of the first element nested deeper than the limit, or 0.
qint64 TooDeepAt(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Depth counts open elements, so the root is level 1; with a limit of 256 the 257th
            // nested level is refused.
            if (++depth > kMaxXmlDepth)
                return reader.lineNumber();
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    // 0 means no element went too deep; a reported line is never 0, so it doubles as the answer.
    return 0;
}
}   // namespace

bool ParseXml(const QByteArray& text, QDomDocument& doc, QString* error)
{
    if (const qint64 line = TooDeepAt(text)) {
        // Cleared so the caller does not read a DOM left from an earlier parse.
        doc.clear();
        if (error)
            *error = QStringLiteral("elements are nested more than %1 levels deep (line %2)").arg(kMaxXmlDepth).arg(line);
        return false;
    }
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(text, &message, &line, &column)) {
        if (error)
            *error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        return false;
    }
    return true;
}
