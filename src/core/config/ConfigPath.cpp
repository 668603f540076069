/*
 * Turns the text form of configuration paths into a list of element steps with optional Name
 * values, turns such lists back into text, and walks a DOM tree along them. parse() reads the text
 * left to right and throws AppError with a 1-based position on the first malformed part.
 * SelectElement takes the first matching child at each step.
 */
#include "config/ConfigPath.h"

#include "base/AppError.h"

namespace {
const QString kPredicateOpen = QStringLiteral("[@Name=\"");
const QString kPredicateClose = QStringLiteral("\"]");

// Reports the position 1-based: a failure at index 0 reads "at 1".
[[noreturn]] void failParse(QStringView text, qsizetype at, const char* what)
{
    throw AppError(QStringLiteral("bad configuration path \"%1\" at %2: %3")
                       .arg(text.toString()).arg(at + 1).arg(QLatin1String(what)));
}
}

ConfigPath ConfigPath::parse(QStringView text)
{
    ConfigPath path;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype start = i;
        // An element name runs up to the next "/" or "[". For example, "A/B" yields "A" first.
        while (i < n && text[i] != u'/' && text[i] != u'[')
            ++i;
        // Catches a leading "/", a doubled "//" and a "[" with no element name before it.
        if (i == start)
            failParse(text, i, "element name expected");
        PathStep step{text.mid(start, i - start).toString(), std::nullopt};
        if (i < n && text[i] == u'[') {
            if (!text.mid(i).startsWith(kPredicateOpen))
                failParse(text, i, "[@Name=\"...\"] expected");
            i += kPredicateOpen.size();
            // The Name value runs to the first "] after it. So dBaseType[@Name="FoxPro/dBase"]
            // keeps "FoxPro/dBase" whole, but a value containing "] cannot be written in text
            // form.
            const qsizetype close = text.indexOf(kPredicateClose, i);
            if (close < 0)
                failParse(text, i, "unclosed predicate");
            step.name = text.mid(i, close - i).toString();
            i = close + kPredicateClose.size();
        }
        path.m_steps.append(step);
        if (i < n) {
            // After a name or a predicate only "/" or the end may follow, so A[@Name="x"]B fails
            // at B.
            if (text[i] != u'/')
                failParse(text, i, "\"/\" expected");
            ++i;
            // Rejects a trailing "/", as in "A/".
            if (i == n)
                failParse(text, i, "element name expected");
        }
    }
    // An empty text gives an empty path, and SelectElement then returns its starting element
    // unchanged.
    return path;
}

ConfigPath& ConfigPath::step(const QString& element)
{
    m_steps.append({element, std::nullopt});
    return *this;
}

ConfigPath& ConfigPath::step(const QString& element, const QString& name)
{
    m_steps.append({element, name});
    return *this;
}

QString ConfigPath::toString() const
{
    QStringList parts;
    for (const PathStep& s : m_steps)
        parts << (s.name ? s.element + kPredicateOpen + *s.name + kPredicateClose : s.element);
    return parts.join(u'/');
}

ConfigPath operator""_path(const char* text, std::size_t size)
{
    // Parsed each time the expression is evaluated, so a malformed literal throws then rather than
    // when compiling.
    return ConfigPath::parse(QString::fromUtf8(text, qsizetype(size)));
}

QDomElement SelectElement(const QDomElement& from, const ConfigPath& path)
{
    QDomElement current = from;
    for (const PathStep& s : path.steps()) {
        // Once a step finds nothing, the result stays null for the remaining steps.
        if (current.isNull())
            break;
        const QString nameAttr = QStringLiteral("Name");
        QDomElement child = current.firstChildElement(s.element);
        // A step without a name takes the first child with that tag. A step with a name scans
        // same-tag siblings for an exact Name match. hasAttribute makes a step with an empty name
        // match only an element that actually has Name="".
        while (!child.isNull() && s.name
               && !(child.hasAttribute(nameAttr) && child.attribute(nameAttr) == *s.name))
            child = child.nextSiblingElement(s.element);
        current = child;
    }
    return current;
}
