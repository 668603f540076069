/*
 * Moves each column's sealed blocks to the sink in one call. With `last`, every column first seals
 * its short final block and lets go of its block memory.
 */
#include "dataset/BlockHandOver.h"

void HandOverBlocks(std::vector<ColumnValues>& columns, ResultSink& sink, bool last)
{
    if (columns.empty())
        return;
    if (last)
        for (ColumnValues& c : columns)
            c.finishFetch();
    // Only the first column's count is read: when it has no sealed block, nothing is handed over.
    if (columns.front().blockCount() == 0)
        return;
    std::vector<ColumnValues::SealedBlocks> blocks;
    blocks.reserve(columns.size());
    for (ColumnValues& c : columns)
        blocks.push_back(c.takeSealedBlocks());
    sink.rowsFetched(std::move(blocks));
}
