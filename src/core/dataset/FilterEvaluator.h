#pragma once
// Evaluates a parsed filter over the stored columns, one condition at a time over whole
// columns, into a bitmap of matching rows.
#include "dataset/ColumnValues.h"
#include "dataset/FilterParser.h"
#include "dataset/FieldInfo.h"

#include <vector>

class RowBits {
public:
    explicit RowBits(std::int64_t rows) : m_words(std::size_t((rows + 63) / 64), 0) {}
    void set(std::int64_t row) { m_words[std::size_t(row >> 6)] |= std::uint64_t(1) << (row & 63); }
    [[nodiscard]] bool test(std::int64_t row) const { return (m_words[std::size_t(row >> 6)] >> (row & 63)) & 1; }
    void andWith(const RowBits& o);
    void orWith(const RowBits& o);

private:
    std::vector<std::uint64_t> m_words;
};

// Rows [0, rowCount) of the columns that match; NULL matches no condition. Throws FilterError
// when a value does not fit its field's type or the field cannot be compared.
[[nodiscard]] RowBits EvaluateFilter(const FilterNode& node, const std::vector<FieldInfo>& fields,
                                     const std::vector<ColumnValues>& columns, std::int64_t rowCount);
