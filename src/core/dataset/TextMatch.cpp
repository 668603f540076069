/*
 * Compares and LIKE-matches texts ignoring case. ASCII bytes go through a 256-entry lower-case
 * table, and any text with a byte of 0x80 or above goes through QString case folding instead.
 * LikePattern cuts the pattern at each '%' or '*' and keeps every part twice: as lower-case bytes
 * and as folded text. matches anchors the first part at the start and the last at the end unless
 * the pattern opens or closes with a wildcard, and finds each part in between at its earliest
 * place after the one before. containsAscii hands a plain %text% part to ForEachContaining, which
 * lowers a whole block with LowerAsciiInto and scans it with FindBytes.
 */
#include "dataset/TextMatch.h"

#include <array>
#include <cstring>

namespace {
constexpr std::array<unsigned char, 256> MakeLower()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[std::size_t(i)] = (i >= 'A' && i <= 'Z') ? (unsigned char)(i + 32) : (unsigned char)i;
    return t;
}
constexpr std::array<unsigned char, 256> kLower = MakeLower();

bool IsAscii(std::string_view s)
{
    for (const char c : s)
        if ((unsigned char)c >= 0x80)
            return false;
    return true;
}

QString Folded(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toCaseFolded();
}

// Where `part` (lower case ASCII) occurs in `text` at or after `from`, ignoring case; npos if not.
std::size_t FindNoCase(std::string_view text, std::string_view part, std::size_t from)
{
    // An empty part, as from "a%%b", matches where the search already stands and leaves pos
    // unchanged.
    if (part.empty())
        return from;
    if (text.size() < part.size())
        return std::string_view::npos;
    const unsigned char first = (unsigned char)part[0];
    // The size check above keeps this subtraction from wrapping; `last` is the final start at
    // which the whole part still fits.
    const std::size_t last = text.size() - part.size();
    for (std::size_t i = from; i <= last; ++i) {
        if (kLower[(unsigned char)text[i]] != first)
            continue;
        std::size_t k = 1;
        while (k < part.size() && kLower[(unsigned char)text[i + k]] == (unsigned char)part[k])
            ++k;
        if (k == part.size())
            return i;
    }
    return std::string_view::npos;
}

bool EqualsAt(std::string_view text, std::size_t at, std::string_view part)
{
    if (at + part.size() > text.size())
        return false;
    for (std::size_t k = 0; k < part.size(); ++k)
        if (kLower[(unsigned char)text[at + k]] != (unsigned char)part[k])
            return false;
    return true;
}
}   // namespace

int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        // Once either byte is non-ASCII, both whole texts are folded and compared, because a
        // multi-byte character cannot be lowered byte by byte; the earlier bytes were ASCII and
        // equal.
        if ((x | y) >= 0x80)
            return Folded(a).compare(Folded(b));
        if (kLower[x] != kLower[y])
            return kLower[x] < kLower[y] ? -1 : 1;
    }
    // Every shared byte is equal, so the shorter text sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

LikePattern::LikePattern(const QString& pattern)
{
    const QString folded = pattern.toCaseFolded();
    // "ab%cd%ef" gives parts "ab", "cd", "ef" with both anchors set, while "%x" gives "" and "x"
    // with only the end anchored.
    m_anchorStart = !(pattern.startsWith(u'%') || pattern.startsWith(u'*'));
    m_anchorEnd = !(pattern.endsWith(u'%') || pattern.endsWith(u'*'));
    QString current;
    for (const QChar c : folded) {
        if (c == u'%' || c == u'*') {
            m_foldedParts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    m_foldedParts.push_back(current);
    for (const QString& p : m_foldedParts) {
        const QByteArray utf8 = p.toUtf8();
        // One non-ASCII part sends every match through the folded path; m_parts is still filled
        // but is then not read.
        if (!IsAscii(std::string_view(utf8.data(), std::size_t(utf8.size()))))
            m_ascii = false;
        std::string lower(utf8.data(), std::size_t(utf8.size()));
        for (char& ch : lower)
            ch = char(kLower[(unsigned char)ch]);
        m_parts.push_back(std::move(lower));
    }
}

bool LikePattern::matches(std::string_view text) const
{
    if (m_ascii) {
        // A pattern without wildcards has one part and must match the whole text, length included.
        if (m_parts.size() == 1)
            return text.size() == m_parts[0].size() && EqualsAt(text, 0, m_parts[0]);
        std::size_t pos = 0;
        const std::size_t lastIndex = m_parts.size() - 1;
        for (std::size_t i = 0; i <= lastIndex; ++i) {
            const std::string& part = m_parts[i];
            if (i == 0 && m_anchorStart) {
                if (!EqualsAt(text, 0, part))
                    return false;
                pos = part.size();
            } else if (i == lastIndex && m_anchorEnd) {
                // Against "ABxCDyEF", "ab" ends at 2, "cd" is found at 3 so pos becomes 5, and
                // "ef" must end the text: 8 >= 5+2 and the bytes at 6 match. The size check stops
                // the last part from overlapping an earlier one, so "ab%ba" rejects "aba".
                return text.size() >= pos + part.size() && EqualsAt(text, text.size() - part.size(), part);
            } else {
                const std::size_t at = FindNoCase(text, part, pos);
                if (at == std::string_view::npos)
                    return false;
                pos = at + part.size();
            }
        }
        return true;
    }
    // The text is folded anew on every call; the parts were folded once in the constructor.
    const QString t = Folded(text);
    if (m_foldedParts.size() == 1)
        return t == m_foldedParts[0];
    qsizetype pos = 0;
    const std::size_t lastIndex = m_foldedParts.size() - 1;
    for (std::size_t i = 0; i <= lastIndex; ++i) {
        const QString& part = m_foldedParts[i];
        if (i == 0 && m_anchorStart) {
            if (!t.startsWith(part))
                return false;
            pos = part.size();
        } else if (i == lastIndex && m_anchorEnd) {
            return t.size() >= pos + part.size() && t.endsWith(part);
        } else {
            const qsizetype at = t.indexOf(part, pos);
            if (at < 0)
                return false;
            pos = at + part.size();
        }
    }
    return true;
}

bool EqualsLowerAscii(std::string_view text, std::string_view lowerValue)
{
    return text.size() == lowerValue.size() && EqualsAt(text, 0, lowerValue);
}

const std::string* LikePattern::containsAscii() const
{
    // Only "%text%" passes: three parts, empty outer ones and a non-empty middle. "%%" has an
    // empty middle and gives null.
    if (m_ascii && m_parts.size() == 3 && m_parts[0].empty() && m_parts[2].empty() && !m_parts[1].empty())
        return &m_parts[1];
    return nullptr;
}

std::optional<std::string> LowerAscii(const QString& text)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        // Any character outside ASCII gives nullopt, so callers fall back to the folded
        // comparison.
        if (c.unicode() >= 0x80)
            return std::nullopt;
        out.push_back(char(kLower[c.unicode()]));
    }
    return out;
}

void LowerAsciiInto(const char* bytes, std::size_t size, std::string& out)
{
    // `out` grows but never shrinks, so it may hold stale bytes past `size`; ForEachContaining
    // reads only the first `total`.
    if (out.size() < size)
        out.resize(size);
    char* o = out.data();
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = (unsigned char)bytes[i];
        // The unsigned subtraction wraps for bytes below 'A', so only 'A'..'Z' get +32: 'Z'
        // (90-65=25) becomes 'z', while 'a' (97-65=32) stays.
        o[i] = char(c + ((unsigned char)(c - 'A') < 26 ? 32 : 0));
    }
}

std::size_t FindBytes(std::string_view haystack, std::size_t from, std::string_view needle)
{
    // A start past the end finds nothing; a start equal to the size searches an empty range.
    if (from > haystack.size())
        return std::string_view::npos;
    const void* at = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return at ? std::size_t(static_cast<const char*>(at) - haystack.data()) : std::string_view::npos;
}
