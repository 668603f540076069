/*
 * Writes a DOM back as UTF-8 text in one fixed layout. SerializeXml writes its own declaration,
 * then hands each top-level node to writeChild. writeChild and writeElement call each other down
 * the tree, carrying a depth that sets the tab indent. A depth of -1 means the node sits in mixed
 * content and must be written with no added white space. Attribute and text values pass through
 * escape, which keeps characters a parser would otherwise normalize. Attributes are sorted by
 * orderedAttributeNames.
 */
#include "config/XmlWriter.h"

#include <QDomNamedNodeMap>
#include <QStringList>
#include <algorithm>

namespace {
// Attributes the stored formats name, in the order they are written; others follow by name.
const QStringList& attributeOrder()
{
    static const QStringList order{"version", "Name", "UserName", "PassWord", "Addr", "DbName",
                                   "Version", "Template", "Desc", "Time", "FileName"};
    return order;
}

// The XML 1.0 Char production: surrogates, U+FFFE, U+FFFF and most control characters below 0x20
// are excluded.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Escapes markup, keeps CR (and, in attributes, tab and LF) through character references, and
// replaces characters XML cannot hold at all, so the file always parses again.
QString escape(const QString& s, bool attribute)
{
    QString out;
    out.reserve(s.size() + 8);
    for (char32_t c : s.toUcs4()) {
        switch (c) {
        case '&': out += u"&amp;"; break;
        case '<': out += u"&lt;"; break;
        case '>': out += u"&gt;"; break;
        case '"': out += attribute ? u"&quot;" : u"\""; break;
        // A parser turns a literal CR or CR LF into LF, so CR is always written as a reference to
        // survive a round trip. In attributes, tab and LF would be normalized to spaces, so they
        // are escaped there too.
        case '\r': out += u"&#13;"; break;
        case '\n': out += attribute ? u"&#10;" : u"\n"; break;
        case '\t': out += attribute ? u"&#9;" : u"\t"; break;
        default:
            if (isXmlChar(c))
                out += QString::fromUcs4(&c, 1);
            else
                out += QChar(0xFFFD);
        }
    }
    return out;
}

QStringList orderedAttributeNames(const QDomNamedNodeMap& attrs)
{
    QStringList names;
    for (int i = 0; i < attrs.count(); ++i)
        names << attrs.item(i).nodeName();
    const QStringList& order = attributeOrder();
    // Names missing from attributeOrder rank as order.size(), after all known ones, and among
    // themselves they sort by name. For {Zeta, Time, Name}, the ranks are 11, 9 and 1, giving
    // Name, Time, Zeta.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const qsizetype ia = order.indexOf(a), ib = order.indexOf(b);
        if (ia != ib)
            return (ia < 0 ? order.size() : ia) < (ib < 0 ? order.size() : ib);
        return a < b;
    });
    return names;
}

void writeElement(QString& out, const QDomElement& e, int depth);

void writeChild(QString& out, const QDomNode& n, int depth, bool inline_)
{
    // Inline children get neither indent nor CR LF, so mixed text is not padded.
    const QString indent = inline_ ? QString() : QString(depth, u'\t');
    const QString end = inline_ ? QString() : QStringLiteral("\r\n");
    if (n.isElement())
        writeElement(out, n.toElement(), inline_ ? -1 : depth);
    else if (n.isCDATASection())
        out += indent + "<![CDATA[" + n.nodeValue() + "]]>" + end;
    else if (n.isText())
        out += escape(n.nodeValue(), false);
    else if (n.isComment())
        out += indent + "<!--" + n.nodeValue() + "-->" + end;
    else if (n.isProcessingInstruction())
        out += indent + "<?" + n.nodeName() + " " + n.nodeValue() + "?>" + end;
}

// depth < 0: inside mixed content, where no white space may be added.
void writeElement(QString& out, const QDomElement& e, int depth)
{
    const bool inline_ = depth < 0;
    if (!inline_)
        out += QString(depth, u'\t');
    out += u'<' + e.tagName();
    const QDomNamedNodeMap attrs = e.attributes();
    for (const QString& name : orderedAttributeNames(attrs))
        out += u' ' + name + "=\"" + escape(attrs.namedItem(name).nodeValue(), true) + u'"';

    const QDomNodeList children = e.childNodes();
    if (children.isEmpty()) {
        // An element with no children is self-closed, e.g. <Item Name="a"/>.
        out += inline_ ? QStringLiteral("/>") : QStringLiteral("/>\r\n");
        return;
    }
    bool hasText = false;
    for (int i = 0; i < children.count(); ++i)
        hasText = hasText || (children.at(i).isText() && !children.at(i).isCDATASection());
    out += u'>';
    if (hasText || inline_) {
        for (int i = 0; i < children.count(); ++i)
            writeChild(out, children.at(i), 0, true);
    } else {
        out += QStringLiteral("\r\n");
        for (int i = 0; i < children.count(); ++i)
            writeChild(out, children.at(i), depth + 1, false);
        // The closing tag lines up with the opening one after the indented children.
        out += QString(depth, u'\t');
    }
    out += "</" + e.tagName() + u'>';
    if (!inline_)
        out += QStringLiteral("\r\n");
}
}

QByteArray SerializeXml(const QDomDocument& doc)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    const QDomNodeList children = doc.childNodes();
    for (int i = 0; i < children.count(); ++i) {
        const QDomNode n = children.at(i);
        // An xml declaration node held in the DOM is skipped because one was already written
        // above. The document type node is dropped as well.
        if (n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml"))
            continue;
        if (!n.isDocumentType())
            writeChild(out, n, 0, false);
    }
    // The bytes are UTF-8, matching the declaration written at the start.
    return out.toUtf8();
}
