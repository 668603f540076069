#pragma once
// The sealed blocks of a result's columns, handed to its sink in one piece (every column's
// blocks together). With `last`, the rows of a short last block are sealed first.
#include "dataset/ResultSink.h"

void HandOverBlocks(std::vector<ColumnValues>& columns, ResultSink& sink, bool last);
