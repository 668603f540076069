/*
 * Stores one column of a result in blocks of kBlockRows rows. Appends fill pending buffers: words,
 * or UTF-8 bytes with a running end offset per row, plus a null bitmap. When a block fills, or at
 * finishFetch, seal packs them into memory taken from a shared BlockMemory. Words are narrowed to
 * 1, 2 or 4 bytes where the block's range allows, and row ends to 2 bytes where its text does.
 * Sealed blocks move between columns through takeSealedBlocks and adoptBlocks. Reads find a row's
 * block by shifting and masking the row number, and setCell overrides take precedence over the
 * sealed value.
 */
#include "dataset/ColumnValues.h"

#include "base/AppError.h"

#include <algorithm>
#include <cstring>

namespace {
bool HoldsBytes(Storage s)
{
    return s == Storage::Text || s == Storage::Binary || s == Storage::Decimal;
}

void AppendUtf8(std::string& out, const char16_t* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t c = s[i];
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        // A valid surrogate pair is joined into one code point: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;   // a lone surrogate
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}
// Writes each word as a signed integer of type Int (which holds them all).
template <class Int>
void Narrow(const std::uint64_t* words, std::size_t n, char* to)
{
    for (std::size_t i = 0; i < n; ++i) {
        // The value is copied with memcpy because the target is packed bytes that may not suit a
        // direct store of Int.
        const auto v = Int(std::int64_t(words[i]));
        std::memcpy(to + i * sizeof v, &v, sizeof v);
    }
}
}   // namespace

ColumnValues::ColumnValues(Storage storage, std::shared_ptr<BlockMemory> memory)
    : m_storage(storage), m_holdsBytes(HoldsBytes(storage)), m_memory(std::move(memory))
{
}

void ColumnValues::startBlockIfNeeded()
{
    // Pending buffers are allocated on the first append of a block and freed by finishFetch. A
    // column uses only the kind its storage needs.
    if (m_holdsBytes) {
        if (!m_pendingEnds)
            m_pendingEnds.reset(new std::uint32_t[kBlockRows]);
    } else if (!m_pendingWords) {
        m_pendingWords.reset(new std::uint64_t[kBlockRows]);
    }
}

void ColumnValues::appendNull()
{
    startBlockIfNeeded();
    // Bit i of the block's null map is bit i & 63 of word i >> 6: row 70 sets bit 6 of word 1.
    m_pendingNulls[m_pendingRows >> 6] |= std::uint64_t(1) << (m_pendingRows & 63);
    if (m_holdsBytes)
        m_pendingEnds[std::size_t(m_pendingRows)] = std::uint32_t(m_pendingBytes.size());
    else
        m_pendingWords[std::size_t(m_pendingRows)] = 0;
    ++m_pendingRows;
    sealIfFull();
}

void ColumnValues::tooLarge()
{
    throw AppError(QStringLiteral("a block of values is larger than 4 GiB"));
}

void ColumnValues::appendUtf16(const char16_t* data, std::size_t length)
{
    startBlockIfNeeded();
    AppendUtf8(m_pendingBytes, data, length);
    // Ends are held as 32-bit offsets, so the block's text must stay within 4 GiB. The check comes
    // after the conversion has already grown the buffer.
    if (m_pendingBytes.size() > 0xFFFFFFFFu)
        throw AppError(QStringLiteral("a block of values is larger than 4 GiB"));
    m_pendingEnds[std::size_t(m_pendingRows)] = std::uint32_t(m_pendingBytes.size());
    ++m_pendingRows;
    sealIfFull();
}

void ColumnValues::sealIfFull()
{
    if (m_pendingRows == kBlockRows)
        seal();
}

void ColumnValues::seal()
{
    if (m_pendingRows == 0)
        return;
    const std::size_t rows = std::size_t(m_pendingRows);
    if (m_holdsBytes) {
        // The new block is sized for the rows' ends, all their bytes and one terminating zero.
        Block& b = newByteBlock(m_pendingRows, m_pendingBytes.size());
        std::memcpy(b.nulls, m_pendingNulls, sizeof b.nulls);
        if (b.narrowEnds) {
            auto* narrow = static_cast<std::uint16_t*>(const_cast<void*>(b.ends));
            // Narrow ends are chosen only when the whole text is at most 0xFFFF bytes, so each
            // 32-bit end fits in 16 bits.
            for (std::size_t i = 0; i < rows; ++i)
                narrow[i] = std::uint16_t(m_pendingEnds[i]);
        } else {
            std::memcpy(const_cast<void*>(b.ends), m_pendingEnds.get(), rows * sizeof(std::uint32_t));
        }
        char* bytes = const_cast<char*>(b.bytes);
        std::memcpy(bytes, m_pendingBytes.data(), m_pendingBytes.size());
        bytes[m_pendingBytes.size()] = 0;
    } else {
        // low and high start at 0, so the range always includes 0. For example, values -3..200
        // need 2 bytes, since 200 does not fit a signed byte.
        std::int64_t low = 0, high = 0;
        for (std::size_t i = 0; i < rows; ++i) {
            const auto v = std::int64_t(m_pendingWords[i]);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        Block& b = newWordBlock(m_pendingRows, WordBytesFor(low, high));
        std::memcpy(b.nulls, m_pendingNulls, sizeof b.nulls);
        char* to = static_cast<char*>(const_cast<void*>(b.words));
        switch (b.wordBytes) {
        case 1: Narrow<std::int8_t>(m_pendingWords.get(), rows, to); break;
        case 2: Narrow<std::int16_t>(m_pendingWords.get(), rows, to); break;
        case 4: Narrow<std::int32_t>(m_pendingWords.get(), rows, to); break;
        // The default copies the words at full width, b.size bytes.
        default: std::memcpy(to, m_pendingWords.get(), b.size); break;
        }
    }
    m_rows += m_pendingRows;
    m_pendingRows = 0;
    m_pendingBytes.clear();
    // The pending state is reset to an empty block; the buffers stay allocated for the next one.
    std::memset(m_pendingNulls, 0, sizeof m_pendingNulls);
}

// Row ends take two bytes each where the block's texts allow it.
ColumnValues::Block& ColumnValues::newByteBlock(int rows, std::size_t bytes)
{
    // The BlockMemory is created lazily; a column given none gets its own.
    if (!m_memory)
        m_memory = std::make_shared<BlockMemory>();
    Block& b = m_blocks.emplace_back();
    b.rows = rows;
    b.narrowEnds = bytes <= 0xFFFF;
    const std::size_t endsSize = std::size_t(rows) * (b.narrowEnds ? sizeof(std::uint16_t) : sizeof(std::uint32_t));
    b.size = endsSize + bytes + 1;
    BlockMemory::Piece piece = m_memory->take(b.size);
    // Ends come first at the start of the piece, so they keep its 8-byte alignment, and the text
    // follows right after them.
    b.ends = piece.data;
    b.bytes = piece.data + endsSize;
    b.memory = std::move(piece.owner);
    return b;
}

ColumnValues::Block& ColumnValues::newWordBlock(int rows, int wordBytes)
{
    if (!m_memory)
        m_memory = std::make_shared<BlockMemory>();
    Block& b = m_blocks.emplace_back();
    b.rows = rows;
    b.wordBytes = wordBytes;
    // A block holds no null flags for words in this memory: they live in Block::nulls.
    b.size = std::size_t(rows) * std::size_t(wordBytes);
    BlockMemory::Piece piece = m_memory->take(b.size);
    b.words = piece.data;
    b.memory = std::move(piece.owner);
    return b;
}

void ColumnValues::finishFetch()
{
    seal();
    m_pendingWords.reset();
    m_pendingEnds.reset();
    m_pendingBytes.clear();
    m_pendingBytes.shrink_to_fit();
    // Sealed blocks keep their chunks alive through Block::memory, so releasing the BlockMemory
    // here frees nothing they still use.
    m_memory.reset();   // the last column of a result to let go of it returns its unused end
}

ColumnValues::SealedBlocks ColumnValues::takeSealedBlocks()
{
    SealedBlocks out;
    out.rows = m_rows;
    for (const Block& b : m_blocks)
        out.bytes += sizeof(Block) + b.size;
    out.blocks = std::move(m_blocks);
    // The moved-from vector is cleared so the column is left in a known empty state.
    m_blocks.clear();
    m_rows = 0;
    return out;
}

void ColumnValues::adoptBlocks(SealedBlocks&& sealed)
{
    if (sealed.blocks.empty())
        return;
    // Reads find a row's block as row >> kBlockShift, which holds only when every block but the
    // last is full. So adopted blocks may follow only full blocks, and never rows still pending.
    if (m_pendingRows != 0 || (!m_blocks.empty() && m_blocks.back().rows != kBlockRows))
        throw AppError(QStringLiteral("rows cannot follow a short block"));
    if (m_blocks.capacity() < m_blocks.size() + sealed.blocks.size())
        m_blocks.reserve(std::max(m_blocks.size() + sealed.blocks.size(), m_blocks.size() * 2));
    for (Block& b : sealed.blocks)
        m_blocks.push_back(std::move(b));
    m_rows += sealed.rows;
}

const CellValue* ColumnValues::overrideOf(std::int64_t row) const
{
    // With no edits, the map lookup is skipped.
    if (m_overrides.empty())
        return nullptr;
    const auto it = m_overrides.find(row);
    return it == m_overrides.end() ? nullptr : &it->second;
}

bool ColumnValues::isNull(std::int64_t row) const
{
    // An override answers even for rows past m_rows, and wins over the sealed value.
    if (const CellValue* o = overrideOf(row))
        return o->null;
    // Rows not yet sealed, including pending ones, read as null.
    if (row >= m_rows)
        return true;
    const Block& b = m_blocks[std::size_t(row >> kBlockShift)];
    // kBlockRows - 1 is used as a mask, so kBlockRows must be a power of two.
    const int i = int(row & (kBlockRows - 1));
    return (b.nulls[i >> 6] >> (i & 63)) & 1;
}

std::uint64_t ColumnValues::word(std::int64_t row) const
{
    if (const CellValue* o = overrideOf(row))
        return o->word;
    // A byte column, or a row past the sealed rows, reads as word 0.
    if (row >= m_rows || m_holdsBytes)
        return 0;
    const Block& b = m_blocks[std::size_t(row >> kBlockShift)];
    return WordAt(b.words, b.wordBytes, int(row & (kBlockRows - 1)));
}

std::string_view ColumnValues::bytes(std::int64_t row) const
{
    if (const CellValue* o = overrideOf(row))
        return o->bytes;
    // A word column, or a row past the sealed rows, reads as an empty view.
    if (row >= m_rows || !m_holdsBytes)
        return {};
    return block(int(row >> kBlockShift)).text(int(row & (kBlockRows - 1)));
}

CellValue ColumnValues::cell(std::int64_t row) const
{
    if (isNull(row))
        return CellValue::Null();
    // The bytes are copied, so the CellValue does not depend on the block staying alive.
    if (m_holdsBytes)
        return CellValue::Bytes(std::string(bytes(row)));
    return CellValue::Word(word(row));
}

void ColumnValues::setCell(std::int64_t row, CellValue value)
{
    // Edits do not touch the blocks: they are kept beside them and read first by every accessor.
    m_overrides[row] = std::move(value);
}

ColumnValues::BlockView ColumnValues::block(int index) const
{
    const Block& b = m_blocks[std::size_t(index)];
    return {b.rows, b.words, b.wordBytes, b.ends, b.narrowEnds, b.bytes, b.nulls};
}
