/*
 * Evaluates a parsed filter tree bottom-up. Each Compare leaf scans one whole column and sets a
 * bit for every matching row, and And/Or nodes combine their children's bitmaps word by word. A
 * leaf converts the filter's text value once into the column's storage form. LeafScan then applies
 * a predicate block by block over fetched values, or row by row where values were overridden or
 * lie past the fetched blocks. NULL rows are skipped before any predicate is called, so they match
 * no operator, not even <>. A value that cannot be converted, or a binary field, throws
 * FilterError with a position.
 */
#include "dataset/FilterEvaluator.h"

#include "dataset/CellText.h"
#include "dataset/TextMatch.h"

#include <charconv>

// Both bitmaps come from RowBits(rowCount) with the same rowCount in EvaluateFilter, so their word
// counts agree. The loop relies on that when it indexes o.
void RowBits::andWith(const RowBits& o)
{
    for (std::size_t i = 0; i < m_words.size(); ++i)
        m_words[i] &= o.m_words[i];
}

void RowBits::orWith(const RowBits& o)
{
    for (std::size_t i = 0; i < m_words.size(); ++i)
        m_words[i] |= o.m_words[i];
}

namespace {

// Like returns false here because EvaluateLeaf handles Like before any ordinary comparison runs.
template <class T>
bool Holds(FilterOp op, const T& a, const T& b)
{
    switch (op) {
    case FilterOp::Equal: return a == b;
    case FilterOp::NotEqual: return a != b;
    case FilterOp::Less: return a < b;
    case FilterOp::Greater: return a > b;
    case FilterOp::LessEqual: return a <= b;
    case FilterOp::GreaterEqual: return a >= b;
    case FilterOp::Like: return false;
    }
    return false;
}

// The order argument is a three-way result: negative, zero or positive. Comparing it with 0 turns
// it into the operator's answer, so Less holds when order < 0 and NotEqual holds when order != 0.
bool HoldsOrder(FilterOp op, int order)
{
    return Holds(op, order, 0);
}

// LeafScan keeps references to the column and to the output bitmap, so it must not outlive the
// call that creates it.
class LeafScan {
public:
    LeafScan(const ColumnValues& column, std::int64_t rows, RowBits& out) : m_col(column), m_rows(rows), m_out(out) {}

    // pred(word) for words, pred(string_view) for bytes; NULL rows never match.
    template <class Pred>
    void words(Pred pred)
    {
        scan(pred, [](const ColumnValues::BlockView& v, int i) { return v.word(i); },
             [this](std::int64_t r) { return m_col.word(r); });
    }

    template <class Pred>
    void bytes(Pred pred)
    {
        scan(pred, [](const ColumnValues::BlockView& v, int i) { return v.text(i); },
             [this](std::int64_t r) { return m_col.bytes(r); });
    }

private:
    // Whole blocks without per-row lookups while no value was changed; rows past the fetched
    // ones (and every row once values were changed) one by one.
    template <class Pred, class InBlock, class ByRow>
    void scan(Pred pred, InBlock inBlock, ByRow byRow)
    {
        // start is the first row the block pass has not covered. It stays 0 when values were
        // overridden, so that every row goes through the per-row lookups, which return the changed
        // values.
        std::int64_t start = 0;
        if (!m_col.hasOverrides()) {
            std::int64_t base = 0;
            for (int b = 0; b < m_col.blockCount(); ++b) {
                const auto v = m_col.block(b);
                for (int i = 0; i < v.rows; ++i)
                    if (!v.isNull(i) && pred(inBlock(v, i)))
                        m_out.set(base + i);
                // base is the running row offset of the current block. With blocks of 500 and 300
                // rows, row 0 of the second block is row 500.
                base += v.rows;
            }
            start = base;
        }
        for (std::int64_t r = start; r < m_rows; ++r)
            if (!m_col.isNull(r) && pred(byRow(r)))
                m_out.set(r);
    }

    const ColumnValues& m_col;
    std::int64_t m_rows;
    RowBits& m_out;
};

[[noreturn]] void DoesNotFit(const FilterNode& n, const FieldInfo& f)
{
    throw FilterError(QStringLiteral("Filter error at position %1: the value '%2' does not fit field \"%3\" (%4).")
                          .arg(n.valuePosition)
                          .arg(n.value, f.column.name, FieldTypeName(int(f.type))));
}

// Decimal cells are kept as text. from_chars rejects a leading '+', so it is skipped first, and
// "+12.50" gives 12.5. If parsing fails, v keeps 0, so such a cell compares as zero.
double DecimalOf(std::string_view s)
{
    double v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    std::from_chars(b, e, v);
    return v;
}

void EvaluateLeaf(const FilterNode& n, const FieldInfo& f, const ColumnValues& col, std::int64_t rows, RowBits& out)
{
    LeafScan scan(col, rows, out);
    const FilterOp op = n.op;
    // Binary storage cannot be compared by any operator, including LIKE. The error position is one
    // before the value's 1-based position.
    if (f.storage == Storage::Binary)
        throw FilterError(QStringLiteral("Filter error at position %1: field \"%2\" (%3) holds binary data and cannot be "
                                         "compared.")
                              .arg(n.valuePosition - 1)
                              .arg(f.column.name, FieldTypeName(int(f.type))));
    // LIKE works on every storage except Binary. Text and Decimal cells are matched on their
    // stored bytes; all other storages are matched on their display text.
    if (op == FilterOp::Like) {
        const LikePattern pattern(n.value);
        if (f.storage == Storage::Text || f.storage == Storage::Decimal) {
            // The block-wide search is used only when the pattern reduces to a plain ASCII
            // substring, which is when containsAscii returns non-null, and no cell was overridden.
            // In every other case each value is matched one at a time.
            if (const std::string* part = pattern.containsAscii(); part && !col.hasOverrides()) {
                // One search through each block's contiguous texts instead of one per row.
                std::string scratch;
                std::int64_t base = 0;
                for (int b = 0; b < col.blockCount(); ++b) {
                    const auto v = col.block(b);
                    const auto found = [&](int i) { out.set(base + i); };
                    // narrowEnds selects whether the block's end offsets are 16-bit or 32-bit.
                    if (v.narrowEnds)
                        ForEachContaining(v.bytes, static_cast<const std::uint16_t*>(v.ends), v.rows, *part, scratch, found);
                    else
                        ForEachContaining(v.bytes, static_cast<const std::uint32_t*>(v.ends), v.rows, *part, scratch, found);
                    base += v.rows;
                }
                // Rows past the fetched blocks are checked one by one against the full pattern.
                for (std::int64_t r = base; r < rows; ++r)
                    if (!col.isNull(r) && pattern.matches(col.bytes(r)))
                        out.set(r);
                return;
            }
            scan.bytes([&](std::string_view s) { return pattern.matches(s); });
        } else {
            scan.words([&](std::uint64_t w) {
                // Numbers, dates and booleans are formatted as the grid shows them before
                // matching, so '12%' matches the integer 123.
                const QByteArray t = CellDisplayText(f, CellValue::Word(w)).toUtf8();
                return pattern.matches(std::string_view(t.data(), std::size_t(t.size())));
            });
        }
        return;
    }
    switch (f.storage) {
    case Storage::Text: {
        const QByteArray v = n.value.toUtf8();
        const std::string_view value(v.data(), std::size_t(v.size()));
        // For = and <> with a value that LowerAscii accepts, each text is compared against the
        // lowered form. Every other case goes through CompareNoCase and HoldsOrder.
        if (const auto lower = LowerAscii(n.value); lower && (op == FilterOp::Equal || op == FilterOp::NotEqual)) {
            // An ASCII value can only equal a text of the same length.
            const bool want = op == FilterOp::Equal;
            scan.bytes([&](std::string_view s) { return EqualsLowerAscii(s, *lower) == want; });
            return;
        }
        scan.bytes([&](std::string_view s) { return HoldsOrder(op, CompareNoCase(s, value)); });
        return;
    }
    case Storage::Int64: {
        // The value is first read as the field would show it. If that fails but the text is a
        // number, the comparison is done in doubles, so Integer > 2.5 matches 3. Booleans accept
        // only the parsed form.
        const auto parsed = ParseCellText(f, n.value);
        bool isNumber = false;
        const double d = n.value.trimmed().toDouble(&isNumber);
        if (parsed) {
            // The stored word is reinterpreted as signed so that negative values order below
            // positive ones.
            const std::int64_t v = std::int64_t(parsed->word);
            scan.words([&](std::uint64_t w) { return Holds(op, std::int64_t(w), v); });
        } else if (isNumber && f.type != FieldType::Boolean) {
            scan.words([&](std::uint64_t w) { return Holds(op, double(std::int64_t(w)), d); });
        } else {
            DoesNotFit(n, f);
        }
        return;
    }
    case Storage::Double:
    case Storage::Decimal: {
        bool ok = false;
        const double v = n.value.trimmed().toDouble(&ok);
        // DoesNotFit never returns, so v is always a valid number after this point.
        if (!ok)
            DoesNotFit(n, f);
        if (f.storage == Storage::Double)
            scan.words([&](std::uint64_t w) { return Holds(op, WordAsDouble(w), v); });
        else
            scan.bytes([&](std::string_view s) { return Holds(op, DecimalOf(s), v); });
        return;
    }
    case Storage::Date:
    case Storage::Time:
    case Storage::Timestamp: {
        const auto parsed = ParseCellText(f, n.value);
        if (!parsed)
            DoesNotFit(n, f);
        // parsed is non-empty here because DoesNotFit throws otherwise. Dates, times and
        // timestamps are integer counts of units, so they compare as plain integers.
        const std::int64_t v = std::int64_t(parsed->word);
        scan.words([&](std::uint64_t w) { return Holds(op, std::int64_t(w), v); });
        return;
    }
    // This case is never reached, because binary fields already threw above.
    case Storage::Binary: return;
    }
}

}   // namespace

// The parser gives every Compare node a field index of at least 0, and every And/Or node at least
// two children, so front() and the indexing into fields and columns rely on those rules. Recursion
// is only as deep as the parentheses, because a whole chain is one node.
RowBits EvaluateFilter(const FilterNode& node, const std::vector<FieldInfo>& fields,
                       const std::vector<ColumnValues>& columns, std::int64_t rowCount)
{
    if (node.kind == FilterNode::Kind::Compare) {
        RowBits bits(rowCount);
        const auto i = std::size_t(node.field);
        EvaluateLeaf(node, fields[i], columns[i], rowCount, bits);
        return bits;
    }
    // The first child's bitmap seeds the result, and each later child is folded in with AND or OR
    // according to the node's kind.
    RowBits result = EvaluateFilter(*node.children.front(), fields, columns, rowCount);
    for (std::size_t i = 1; i < node.children.size(); ++i) {
        const RowBits next = EvaluateFilter(*node.children[i], fields, columns, rowCount);
        if (node.kind == FilterNode::Kind::And)
            result.andWith(next);
        else
            result.orWith(next);
    }
    return result;
}
