#pragma once
// Reads the XML files this program keeps (option.xml, the SQL log's day files) into a DOM. The
// DOM parser and the writer recurse once per level of nesting, so a document nested deeper than
// kMaxXmlDepth is refused by a streaming pre-scan before the parser sees it: a hostile or
// damaged file gets an error, never a crash.
#include <QByteArray>
#include <QDomDocument>
#include <QString>

inline constexpr int kMaxXmlDepth = 256;

// False when the text is nested too deep or is not well-formed XML; `error` (optional) then
// says why, with line and column where the parser gives them.
bool ParseXml(const QByteArray& text, QDomDocument& doc, QString* error = nullptr);
