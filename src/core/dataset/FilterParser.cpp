/*
 * Parses filter text by recursive descent. parse calls expression, which builds OR chains;
 * expression calls term, which builds AND chains; term calls factor, which handles a parenthesis
 * or a comparison; and a comparison reads fieldName, op and value. All these methods share one
 * cursor, m_pos, that only moves forward. Every error goes through fail, which throws FilterError
 * with a 1-based position. AND binds tighter than OR because term sits below expression. m_depth
 * counts open parentheses so that nesting beyond kMaxFilterNesting is rejected before the
 * recursion grows.
 */
#include "dataset/FilterParser.h"

namespace {

class Parser {
public:
    Parser(const QString& text, const FieldLookup& lookup) : m_text(text), m_lookup(lookup) {}
    int m_depth = 0;

    // The whole text must be consumed. Anything left after the top expression is reported, showing
    // up to 20 characters of it.
    std::unique_ptr<FilterNode> parse()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("The filter is empty"));
        auto node = expression();
        skipBlanks();
        if (!atEnd())
            fail(QStringLiteral("Unexpected \"%1\"").arg(m_text.mid(m_pos, 20)));
        return node;
    }

private:
    [[noreturn]] void fail(const QString& what, qsizetype at = -1) const
    {
        // When no position is given, the current cursor is used, and +1 makes it 1-based for the
        // message.
        throw FilterError(QStringLiteral("Filter error at position %1: %2.").arg((at < 0 ? m_pos : at) + 1).arg(what));
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipBlanks()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // A keyword (AND, OR, LIKE) at the current position, followed by a blank, quote or parenthesis.
    bool keyword(QStringView word)
    {
        skipBlanks();
        // The remaining length is checked before mid so that the comparison never reaches past the
        // end.
        if (m_text.size() - m_pos < word.size())
            return false;
        if (QStringView(m_text).mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = m_pos + word.size();
        // A keyword at the very end is accepted. Otherwise the next character must separate it, so
        // "ORDER" is not read as OR and "Andrew" is not read as AND.
        if (after < m_text.size()) {
            const QChar c = m_text[after];
            if (!(c.isSpace() || c == u'(' || c == u'\'' || c == u'#'))
                return false;
        }
        // The cursor moves past the word only on success, although blanks skipped before it stay
        // consumed.
        m_pos = after;
        return true;
    }

    // A single term is returned as it is, so no Or node ever has just one child. Chained terms
    // keep their order of appearance.
    std::unique_ptr<FilterNode> expression()
    {
        auto first = term();
        if (!keyword(u"OR"))
            return first;
        auto chain = std::make_unique<FilterNode>();
        chain->kind = FilterNode::Kind::Or;
        chain->children.push_back(std::move(first));
        do
            chain->children.push_back(term());
        while (keyword(u"OR"));
        return chain;
    }
    std::unique_ptr<FilterNode> term()
    {
        auto first = factor();
        if (!keyword(u"AND"))
            return first;
        auto chain = std::make_unique<FilterNode>();
        chain->kind = FilterNode::Kind::And;
        chain->children.push_back(std::move(first));
        do
            chain->children.push_back(factor());
        while (keyword(u"AND"));
        return chain;
    }

    std::unique_ptr<FilterNode> factor()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("A condition is missing at the end"));
        if (m_text[m_pos] == u'(') {
            const qsizetype open = m_pos++;
            // The depth is raised before recursing. With a limit of 100, the 101st nested "("
            // fails, and the error points at that parenthesis.
            if (++m_depth > kMaxFilterNesting)
                fail(QStringLiteral("Parentheses nest more than %1 levels deep").arg(kMaxFilterNesting), open);
            auto inner = expression();
            // The depth is lowered once the inner expression returns, so sibling groups such as
            // (a) AND (b) do not add up.
            --m_depth;
            skipBlanks();
            if (atEnd() || m_text[m_pos] != u')')
                fail(QStringLiteral("The parenthesis opened at position %1 is not closed").arg(open + 1));
            ++m_pos;
            return inner;
        }
        return comparison();
    }

    std::unique_ptr<FilterNode> comparison()
    {
        auto node = std::make_unique<FilterNode>();
        // The start of the name is kept so that an unknown-field error points at it, including any
        // "[".
        const qsizetype fieldAt = m_pos;
        const QString name = fieldName();
        node->field = m_lookup(name);
        if (node->field < 0)
            fail(QStringLiteral("Unknown field \"%1\"").arg(name), fieldAt);
        node->op = op(name);
        skipBlanks();
        // This is the 1-based position of the value's first character, which is the opening quote
        // or "#" when there is one.
        node->valuePosition = m_pos + 1;
        node->value = value();
        return node;
    }

    QString fieldName()
    {
        // A bracketed name ends at the first "]" and is taken verbatim, blanks included.
        if (m_text[m_pos] == u'[') {
            const qsizetype close = m_text.indexOf(u']', m_pos + 1);
            if (close < 0)
                fail(QStringLiteral("The field name's \"[\" is not closed"));
            const QString name = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return name;
        }
        // A bare name stops at a blank, an operator sign, a parenthesis or a quote, so "Price>=10"
        // gives "Price".
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const QChar c = m_text[m_pos];
            if (c.isSpace() || c == u'=' || c == u'<' || c == u'>' || c == u'(' || c == u')' || c == u'\'')
                break;
            ++m_pos;
        }
        if (m_pos == start)
            fail(QStringLiteral("A field name is expected"));
        return m_text.mid(start, m_pos - start);
    }

    FilterOp op(const QString& field)
    {
        skipBlanks();
        const qsizetype at = m_pos;
        auto next = [&](QChar c) {
            if (!atEnd() && m_text[m_pos] == c) {
                ++m_pos;
                return true;
            }
            return false;
        };
        // Two-character operators are tried before their one-character prefixes. For "<=", '<'
        // matches, '>' does not, and '=' then gives LessEqual.
        if (next(u'='))
            return FilterOp::Equal;
        if (next(u'<')) {
            if (next(u'>'))
                return FilterOp::NotEqual;
            return next(u'=') ? FilterOp::LessEqual : FilterOp::Less;
        }
        if (next(u'>'))
            return next(u'=') ? FilterOp::GreaterEqual : FilterOp::Greater;
        if (keyword(u"LIKE"))
            return FilterOp::Like;
        fail(QStringLiteral("A comparison (=, <>, <, >, <=, >=, LIKE) is expected after field \"%1\"").arg(field), at);
    }

    QString value()
    {
        if (atEnd())
            fail(QStringLiteral("A value is expected"));
        const QChar first = m_text[m_pos];
        // Inside quotes a doubled quote becomes one, so 'O''Brien' gives O'Brien. A quote that is
        // not followed by another quote ends the value.
        if (first == u'\'') {
            const qsizetype open = m_pos++;
            QString v;
            for (;;) {
                if (atEnd())
                    fail(QStringLiteral("The quote opened at position %1 is not closed").arg(open + 1), open);
                const QChar c = m_text[m_pos++];
                if (c == u'\'') {
                    if (!atEnd() && m_text[m_pos] == u'\'') {
                        v += u'\'';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                v += c;
            }
            expectSeparator();
            return v;
        }
        // A #...# value is taken verbatim up to the next "#", with no escape.
        if (first == u'#') {
            const qsizetype close = m_text.indexOf(u'#', m_pos + 1);
            if (close < 0)
                fail(QStringLiteral("The date opened with \"#\" is not closed"));
            const QString v = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            expectSeparator();
            return v;
        }
        // A bare value runs until a blank or a parenthesis, so it may contain quotes or "#".
        const qsizetype start = m_pos;
        while (!atEnd() && !m_text[m_pos].isSpace() && m_text[m_pos] != u')' && m_text[m_pos] != u'(')
            ++m_pos;
        if (m_pos == start)
            fail(QStringLiteral("A value is expected"));
        return m_text.mid(start, m_pos - start);
    }

    // After a quoted value comes a blank, a parenthesis or the end.
    void expectSeparator()
    {
        // After a closing quote or "#", anything other than a blank or ")" is an error, so 'a'b
        // fails at b.
        if (!atEnd() && !m_text[m_pos].isSpace() && m_text[m_pos] != u')')
            fail(QStringLiteral("Unexpected \"%1\" after a value").arg(m_text.mid(m_pos, 20)));
    }

    // Both members are references into ParseFilter's arguments, and the Parser lives only for that
    // call.
    const QString& m_text;
    const FieldLookup& m_lookup;
    qsizetype m_pos = 0;
};

}   // namespace

std::unique_ptr<FilterNode> ParseFilter(const QString& text, const FieldLookup& lookup)
{
    return Parser(text, lookup).parse();
}

QString QuoteFilterValue(const QString& value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    // The result parses back, through the quoted-value branch, to exactly the original text.
    return u'\'' + v + u'\'';
}
