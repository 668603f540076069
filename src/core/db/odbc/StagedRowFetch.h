#pragma once
// Reading a result a row at a time (drivers that cannot re-read a long value inside a rowset)
// with the storing of a block read: rows are fetched into a row-wise staged block of
// ColumnValues::kBlockRows rows (the bind offset places each row in its own slot; a value
// longer than its buffer is read whole right after its row), and a full block is stored whole,
// each value copied once, as a block fetch would.
#include "db/odbc/FetchBindings.h"

#include <functional>
#include <vector>

namespace fetch {

class StagedRowFetch {
public:
    // `bindings` are the columns' bindings (their widths grow where longer values are common);
    // with `numbersAsText`, integers and doubles are bound as text and converted here (a plain
    // number; the driver converts anything else); `stopRequested` is asked before every row.
    StagedRowFetch(SQLHSTMT stmt, std::vector<Binding>& bindings, bool numbersAsText,
                   std::function<bool()> stopRequested);

    // The driver accepts row-wise binding with a bind offset (asked before the first fetch).
    [[nodiscard]] bool prepare();

    // Fetches every row; `store(sources, rows)` runs for each block in order, sources[c]
    // telling where column c's values are. Returns false when stopped. What
    // a fetch call throws is thrown after the rows read before it were stored. The statement's
    // bindings are left to the caller to undo.
    using Store = std::function<void(const std::vector<CellSource>& sources, int rows)>;
    bool run(const Store& store);

private:
    struct Block;
    void fetchBlock(Block& block);
    void storeBlock(const Block& block, const Store& store) const;
    // Reads something more of the current row's column c with `read` (SQLGetData), keeping the
    // block's first row as it was.
    void getAside(Block& block, std::size_t c, const std::function<void()>& read);
    void workOutNumber(Block& block, std::size_t c, int row);

    SQLHSTMT m_stmt;
    std::vector<Binding>& m_bindings;
    bool m_numbersAsText;
    std::function<bool()> m_stopRequested;
    SQLLEN m_offset = 0;          // where the next row goes: bytes from a block's start
    std::size_t m_boundRowSize = 0;
    std::string m_scratch;
    std::vector<char> m_firstRow;
    std::vector<std::size_t> m_numberColumns;   // bound as text, worked out here
    std::vector<std::size_t> m_textColumns;     // texts and bytes, which may be longer than their buffer
};

}   // namespace fetch
