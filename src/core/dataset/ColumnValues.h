#pragma once
// The values of one result column, held compactly: rows are kept in blocks of 1024; numbers,
// dates and times as 64-bit words (stored in 1, 2 or 4 bytes where a block's values allow it),
// texts (UTF-8) and bytes packed one after another with end offsets, NULLs in a bitmap. A block being filled is staged in buffers the column reuses; when
// it is full it is written, at its exact size, into the result's BlockMemory. Values changed or
// appended after the fetch are kept aside per row and win over the fetched ones.
#include "dataset/BlockMemory.h"
#include "dataset/FieldTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// One value outside the blocks (an edit, or a value about to be written).
struct CellValue {
    bool null = true;
    std::uint64_t word = 0;   // integer, bit pattern of a double, days, microseconds
    std::string bytes;        // text (UTF-8), exact number text, or bytes

    static CellValue Null() { return {}; }
    static CellValue Word(std::uint64_t w) { return {false, w, {}}; }
    static CellValue Bytes(std::string b) { return {false, 0, std::move(b)}; }
    friend bool operator==(const CellValue&, const CellValue&) = default;
};

class ColumnValues {
public:
    static constexpr int kBlockShift = 10;
    static constexpr int kBlockRows = 1 << kBlockShift;

    // The columns of one result share `memory`; a column given none takes its own.
    explicit ColumnValues(Storage storage, std::shared_ptr<BlockMemory> memory = {});
    ColumnValues(ColumnValues&&) noexcept = default;
    ColumnValues& operator=(ColumnValues&&) noexcept = default;

    [[nodiscard]] Storage storage() const { return m_storage; }
    [[nodiscard]] bool holdsBytes() const { return m_holdsBytes; }
    // Rows stored in blocks (the fetched rows); appended rows live only as overrides.
    [[nodiscard]] std::int64_t fetchedRows() const { return m_rows; }

    // --- filling, in row order; finishFetch() seals the last block ---
    void appendNull();
    void appendWord(std::uint64_t word)
    {
        if (!m_pendingWords)
            startBlockIfNeeded();
        m_pendingWords[std::size_t(m_pendingRows)] = word;
        if (++m_pendingRows == kBlockRows)
            seal();
    }
    void appendBytes(const char* data, std::size_t size)
    {
        if (m_pendingBytes.size() + size > 0xFFFFFFFFu)
            tooLarge();
        if (!m_pendingEnds)
            startBlockIfNeeded();
        m_pendingBytes.append(data, size);
        m_pendingEnds[std::size_t(m_pendingRows)] = std::uint32_t(m_pendingBytes.size());
        if (++m_pendingRows == kBlockRows)
            seal();
    }
    // Appends UTF-16 text as UTF-8.
    void appendUtf16(const char16_t* data, std::size_t length);
    void finishFetch();
    // Appends `n` words at once (numbers straight from a fetch's bound array); isNull(i) says
    // which of them stand for NULL.
    template <class IsNull>
    void appendWords(const std::uint64_t* words, int n, IsNull isNull)
    {
        appendWordsAt(n, [words](int i) { return words[i]; }, isNull);
    }
    // The same, word(i) giving each word.
    template <class Word, class IsNull>
    void appendWordsAt(int n, Word word, IsNull isNull);
    // Appends a whole block of texts or bytes at once, each value copied once, straight to where
    // the block keeps it: value(i) gives row i's bytes, a view without data for NULL. Only when
    // no block is being filled and `n` fills one; otherwise appends nothing and returns false.
    template <class Value>
    bool appendByteBlock(int n, Value value);

    // --- reading ---
    [[nodiscard]] bool isNull(std::int64_t row) const;
    [[nodiscard]] std::uint64_t word(std::int64_t row) const;
    [[nodiscard]] std::string_view bytes(std::int64_t row) const;
    [[nodiscard]] CellValue cell(std::int64_t row) const;
    [[nodiscard]] bool hasOverrides() const { return !m_overrides.empty(); }

    // --- changes after the fetch ---
    void setCell(std::int64_t row, CellValue value);
    void dropOverride(std::int64_t row) { m_overrides.erase(row); }

    // Walks the fetched rows of block `b` without per-row lookups (overrides not applied).
    struct BlockView {
        int rows = 0;
        // Each word as a signed integer of wordBytes bytes (1, 2, 4 or 8), as narrow as the
        // block's values allow: a narrow word stands for its sign-extended 64 bits.
        const void* words = nullptr;
        int wordBytes = 8;
        const void* ends = nullptr;   // 16-bit where the block's texts take less than 64 KiB, else 32-bit
        bool narrowEnds = false;
        const char* bytes = nullptr;
        const std::uint64_t* nulls = nullptr;
        [[nodiscard]] bool isNull(int i) const { return (nulls[i >> 6] >> (i & 63)) & 1; }
        [[nodiscard]] std::uint64_t word(int i) const { return WordAt(words, wordBytes, i); }
        [[nodiscard]] std::uint32_t end(int i) const
        {
            return narrowEnds ? static_cast<const std::uint16_t*>(ends)[i] : static_cast<const std::uint32_t*>(ends)[i];
        }
        [[nodiscard]] std::string_view text(int i) const
        {
            const std::uint32_t begin = i == 0 ? 0 : end(i - 1);
            return {bytes + begin, end(i) - begin};
        }
    };
    [[nodiscard]] int blockCount() const { return int(m_blocks.size()); }
    [[nodiscard]] BlockView block(int b) const;

    struct Block {
        int rows = 0;
        const void* words = nullptr;
        int wordBytes = 8;
        const void* ends = nullptr;
        bool narrowEnds = false;
        const char* bytes = nullptr;
        std::uint64_t nulls[kBlockRows / 64] = {};
        std::shared_ptr<BlockMemory::Chunk> memory;   // where the values are
        std::size_t size = 0;                         // bytes taken there
    };
    // Finished blocks on their way from the thread that fetches them to the store that shows
    // them. Moving them copies no values.
    struct SealedBlocks {
        std::vector<Block> blocks;
        std::int64_t rows = 0;
        std::size_t bytes = 0;   // what the blocks take in memory
    };
    // Takes the sealed blocks out, leaving the block being filled; fetchedRows() drops by theirs.
    [[nodiscard]] SealedBlocks takeSealedBlocks();
    // Appends blocks taken from a column of the same storage. Every block already here must be
    // full (only the last block of a fetch may be short). Throws otherwise.
    void adoptBlocks(SealedBlocks&& sealed);

    [[nodiscard]] static std::uint64_t WordAt(const void* words, int wordBytes, int i)
    {
        switch (wordBytes) {
        case 1: return std::uint64_t(std::int64_t(static_cast<const std::int8_t*>(words)[i]));
        case 2: return std::uint64_t(std::int64_t(static_cast<const std::int16_t*>(words)[i]));
        case 4: return std::uint64_t(std::int64_t(static_cast<const std::int32_t*>(words)[i]));
        default: return static_cast<const std::uint64_t*>(words)[i];
        }
    }

private:
    [[noreturn]] static void tooLarge();
    void sealIfFull();
    void seal();
    // A new sealed block of `rows` byte values taking `bytes` bytes, its ends and bytes to be
    // written by the caller.
    Block& newByteBlock(int rows, std::size_t bytes);
    // A new sealed block of `rows` words of `wordBytes` bytes each, to be written by the caller.
    Block& newWordBlock(int rows, int wordBytes);
    // The narrowest signed width that holds every value from low to high.
    static int WordBytesFor(std::int64_t low, std::int64_t high)
    {
        return low >= INT8_MIN && high <= INT8_MAX     ? 1
               : low >= INT16_MIN && high <= INT16_MAX ? 2
               : low >= INT32_MIN && high <= INT32_MAX ? 4
                                                       : 8;
    }
    [[nodiscard]] const CellValue* overrideOf(std::int64_t row) const;

    Storage m_storage;
    bool m_holdsBytes;
    std::int64_t m_rows = 0;
    std::vector<Block> m_blocks;

    // The block being filled.
    std::shared_ptr<BlockMemory> m_memory;
    int m_pendingRows = 0;
    std::unique_ptr<std::uint64_t[]> m_pendingWords;
    std::unique_ptr<std::uint32_t[]> m_pendingEnds;
    std::string m_pendingBytes;
    void startBlockIfNeeded();
    std::uint64_t m_pendingNulls[kBlockRows / 64] = {};

    std::unordered_map<std::int64_t, CellValue> m_overrides;
};

template <class Word, class IsNull>
void ColumnValues::appendWordsAt(int n, Word word, IsNull isNull)
{
    int done = 0;
    // Whole blocks go straight to where the block keeps them, at their narrowest width.
    while (m_pendingRows == 0 && n - done >= kBlockRows) {
        std::int64_t low = 0, high = 0;
        for (int i = done; i < done + kBlockRows; ++i)
            if (!isNull(i)) {
                low = std::min(low, std::int64_t(word(i)));
                high = std::max(high, std::int64_t(word(i)));
            }
        Block& b = newWordBlock(kBlockRows, WordBytesFor(low, high));
        const auto fill = [&](auto* to) {
            using Int = std::remove_reference_t<decltype(*to)>;
            for (int i = 0; i < kBlockRows; ++i) {
                if (isNull(done + i)) {
                    b.nulls[i >> 6] |= std::uint64_t(1) << (i & 63);
                    to[i] = 0;
                } else {
                    to[i] = Int(std::int64_t(word(done + i)));
                }
            }
        };
        void* to = const_cast<void*>(b.words);
        switch (b.wordBytes) {
        case 1: fill(static_cast<std::int8_t*>(to)); break;
        case 2: fill(static_cast<std::int16_t*>(to)); break;
        case 4: fill(static_cast<std::int32_t*>(to)); break;
        default: fill(static_cast<std::int64_t*>(to)); break;
        }
        m_rows += kBlockRows;
        done += kBlockRows;
    }
    while (done < n) {
        startBlockIfNeeded();
        const int take = std::min(n - done, kBlockRows - m_pendingRows);
        std::uint64_t* to = m_pendingWords.get() + m_pendingRows;
        for (int i = 0; i < take; ++i) {
            if (isNull(done + i)) {
                const int row = m_pendingRows + i;
                m_pendingNulls[row >> 6] |= std::uint64_t(1) << (row & 63);
                to[i] = 0;
            } else {
                to[i] = word(done + i);
            }
        }
        m_pendingRows += take;
        done += take;
        sealIfFull();
    }
}

// Copies a value of a few bytes, most cells' size, without a call: two overlapping moves of
// the widest size that fits, never touching a byte outside either range.
inline void CopyShort(char* to, const char* from, std::size_t n)
{
    const auto move = [&]<class Unit>(Unit) {
        Unit head, tail;
        std::memcpy(&head, from, sizeof(Unit));
        std::memcpy(&tail, from + n - sizeof(Unit), sizeof(Unit));
        std::memcpy(to, &head, sizeof(Unit));
        std::memcpy(to + n - sizeof(Unit), &tail, sizeof(Unit));
    };
    struct Pair {
        std::uint64_t a, b;
    };
    if (n > 32)
        std::memcpy(to, from, n);
    else if (n >= 16)
        move(Pair{});
    else if (n >= 8)
        move(std::uint64_t{});
    else if (n >= 4)
        move(std::uint32_t{});
    else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

template <class Value>
bool ColumnValues::appendByteBlock(int n, Value value)
{
    if (!m_holdsBytes || m_pendingRows != 0 || n != kBlockRows)
        return false;
    std::size_t total = 0;
    for (int i = 0; i < n; ++i)
        total += value(i).size();
    if (total > 0xFFFFFFFFu)
        return false;
    Block& b = newByteBlock(n, total);
    char* bytes = const_cast<char*>(b.bytes);
    const auto fill = [&](auto* ends) {
        std::uint32_t end = 0;
        for (int i = 0; i < n; ++i) {
            const std::string_view v = value(i);
            if (v.data() == nullptr) {
                b.nulls[i >> 6] |= std::uint64_t(1) << (i & 63);
            } else {
                CopyShort(bytes + end, v.data(), v.size());
                end += std::uint32_t(v.size());
            }
            ends[i] = static_cast<std::remove_reference_t<decltype(*ends)>>(end);
        }
        bytes[end] = 0;
    };
    if (b.narrowEnds)
        fill(static_cast<std::uint16_t*>(const_cast<void*>(b.ends)));
    else
        fill(static_cast<std::uint32_t*>(const_cast<void*>(b.ends)));
    m_rows += n;
    return true;
}
