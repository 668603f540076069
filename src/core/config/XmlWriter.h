#pragma once
// Serializes the configuration document and the history files the same way every time:
// double-quoted declaration, tab indentation, CR LF line ends, attributes in a fixed order
// (the order the stored formats list them in), text written back exactly as it is held.
#include <QByteArray>
#include <QDomDocument>

[[nodiscard]] QByteArray SerializeXml(const QDomDocument& doc);
