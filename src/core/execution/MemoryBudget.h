#pragma once
// How much memory the rows of one result may take before its fetch stops: a quarter of the
// machine's memory unless set otherwise (KESTRINE_FETCH_BUDGET_MB, or setFetchMemoryBudget).
#include <cstddef>

[[nodiscard]] std::size_t FetchMemoryBudget();
// 0 restores the default.
void SetFetchMemoryBudget(std::size_t bytes);
