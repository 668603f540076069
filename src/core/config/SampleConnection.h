#pragma once
// The sample database of the run script: when KESTRINE_SAMPLE_DB names an SQLite file, a
// "Custom Connect" connection "Sample shop" to it is added once, so the first run has
// something to open. True when the sample is there (added now or before).
bool AddSampleConnection();

inline constexpr char kSampleConnectionName[] = "Sample shop";
