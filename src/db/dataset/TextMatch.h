#pragma once
// Case-insensitive comparison and LIKE matching of UTF-8 texts, with a fast path for ASCII.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// <0, 0 or >0, ignoring case.
[[nodiscard]] int CompareNoCase(std::string_view a, std::string_view b);

// A LIKE pattern: '%' and '*' stand for any run of characters, anywhere in the pattern;
// everything else matches itself, ignoring case.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    [[nodiscard]] bool matches(std::string_view text) const;

private:
    bool m_ascii = true;
    bool m_anchorStart = true;
    bool m_anchorEnd = true;
    std::vector<std::string> m_parts;    // ASCII parts, lower case
    std::vector<QString> m_foldedParts;  // the same, case-folded, for non-ASCII patterns
};
