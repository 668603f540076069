#pragma once
// Case-insensitive comparison and LIKE matching of UTF-8 texts, with a fast path for ASCII.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// <0, 0 or >0, ignoring case.
[[nodiscard]] int CompareNoCase(std::string_view a, std::string_view b);
// The text in lower case when it is all ASCII.
[[nodiscard]] std::optional<std::string> LowerAscii(const QString& text);
// Equality ignoring case, for a value known to be ASCII and in lower case.
[[nodiscard]] bool EqualsLowerAscii(std::string_view text, std::string_view lowerValue);

// Every row of a block of texts (the arena `bytes`, rows ending at `ends`) that contains
// `lowerAscii`, ignoring case: calls found(row) once per such row, in order.
template <class End, class Found>
void ForEachContaining(const char* bytes, const End* ends, int rows, std::string_view lowerAscii,
                       std::string& scratch, Found found);

// A LIKE pattern: '%' and '*' stand for any run of characters, anywhere in the pattern;
// everything else matches itself, ignoring case.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    [[nodiscard]] bool matches(std::string_view text) const;
    // For a pattern of the form %text% with ASCII text: that text in lower case.
    [[nodiscard]] const std::string* containsAscii() const;

private:
    bool m_ascii = true;
    bool m_anchorStart = true;
    bool m_anchorEnd = true;
    std::vector<std::string> m_parts;    // ASCII parts, lower case
    std::vector<QString> m_foldedParts;  // the same, case-folded, for non-ASCII patterns
};

// --- implementation of the template ---
void LowerAsciiInto(const char* bytes, std::size_t size, std::string& out);
std::size_t FindBytes(std::string_view haystack, std::size_t from, std::string_view needle);

template <class End, class Found>
void ForEachContaining(const char* bytes, const End* ends, int rows, std::string_view lowerAscii,
                       std::string& scratch, Found found)
{
    if (rows == 0)
        return;
    const std::size_t total = ends[rows - 1];
    LowerAsciiInto(bytes, total, scratch);
    const std::string_view hay(scratch.data(), total);
    int row = 0;
    std::size_t pos = FindBytes(hay, 0, lowerAscii);
    while (pos != std::string_view::npos) {
        while (row < rows && ends[row] <= pos)
            ++row;
        if (row == rows)
            return;
        if (pos + lowerAscii.size() <= ends[row]) {
            found(row);
            pos = FindBytes(hay, ends[row], lowerAscii);
        } else {
            pos = FindBytes(hay, pos + 1, lowerAscii);   // ran over the end of the row
        }
    }
}
