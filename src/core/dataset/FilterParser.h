#pragma once
// The filter text of a result, parsed once into a small tree:
//   expr   := term { OR term }          term := factor { AND factor }
//   factor := "(" expr ")" | field op value
//   field  := name | "[" name "]"       op := = <> < > <= >= LIKE
//   value  := '...' (a doubled '' is one quote) | #...# | a bare word
// Keywords in any case; line breaks count as blanks. A chain of ANDs or ORs is one node, so the
// tree is only as deep as the parentheses, which may nest kMaxFilterNesting levels.
#include "base/AppError.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

inline constexpr int kMaxFilterNesting = 100;

enum class FilterOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };

struct FilterNode {
    enum class Kind { And, Or, Compare };
    Kind kind = Kind::Compare;
    std::vector<std::unique_ptr<FilterNode>> children;   // And / Or: a whole chain in one node
    int field = -1;                            // Compare
    FilterOp op = FilterOp::Equal;
    QString value;
    qsizetype valuePosition = 0;               // 1-based character position, for messages
};

// A filter text that cannot be parsed or evaluated; the message says what and where.
class FilterError : public AppError {
public:
    using AppError::AppError;
};

// Resolves a field name to its index, or -1.
using FieldLookup = std::function<int(const QString& name)>;

// Throws FilterError.
[[nodiscard]] std::unique_ptr<FilterNode> ParseFilter(const QString& text, const FieldLookup& lookup);

// A text value quoted for a filter: enclosed in single quotes, each quote inside doubled.
[[nodiscard]] QString QuoteFilterValue(const QString& value);
