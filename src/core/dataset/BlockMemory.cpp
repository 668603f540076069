#include "dataset/BlockMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::size_t kMappedChunk = std::size_t(2) << 20;
// MADV_POPULATE_WRITE (Linux 5.14); older kernels refuse it and the pages come as they are used.
constexpr int kPopulateWrite = 23;
constexpr std::size_t kPopulateStep = std::size_t(256) << 10;

// The first chunks of a result grow from 16 KiB; from the fifth on they are 2 MiB, mapped.
std::size_t ChunkSize(int index)
{
    static constexpr std::size_t sizes[] = {16 << 10, 64 << 10, 256 << 10, 1 << 20};
    return index < int(std::size(sizes)) ? sizes[index] : kMappedChunk;
}

std::size_t PageSize()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}
}   // namespace

struct BlockMemory::Chunk {
    char* base = nullptr;
    std::size_t size = 0;
    bool mapped = false;   // from mmap (else malloc)

    ~Chunk()
    {
        if (mapped)
            munmap(base, size);
        else
            std::free(base);
    }

    static std::shared_ptr<Chunk> Make(std::size_t size)
    {
        auto chunk = std::make_shared<Chunk>();
        chunk->size = size;
        if (size >= kMappedChunk) {
            void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) {
                chunk->base = static_cast<char*>(mapped);
                chunk->mapped = true;
                return chunk;
            }
        }
        chunk->base = static_cast<char*>(std::malloc(size));
        if (!chunk->base)
            throw std::bad_alloc();
        return chunk;
    }
};

BlockMemory::BlockMemory() = default;

BlockMemory::~BlockMemory()
{
    finish();
}

BlockMemory::Piece BlockMemory::take(std::size_t size)
{
    size = (size + 7) & ~std::size_t(7);
    if (size == 0)
        size = 8;
    if (m_current && m_used + size <= m_current->size) {
        Piece piece{m_current->base + m_used, m_current};
        m_used += size;
        populateTo(m_used);
        return piece;
    }
    const std::size_t next = ChunkSize(m_chunks);
    if (size > next / 2) {
        // A piece that would fill most of a chunk gets one of its own.
        auto own = Chunk::Make(size);
        return {own->base, own};
    }
    finish();
    m_current = Chunk::Make(next);
    ++m_chunks;
    m_used = size;
    m_populated = 0;
    populateTo(m_used);
    return {m_current->base, m_current};
}

void BlockMemory::populateTo(std::size_t used)
{
    // The pages of a mapped chunk are brought in a stretch ahead at a time, with one call each,
    // instead of a page fault per 4 KiB as they are first written.
    if (!m_current->mapped || used <= m_populated)
        return;
    const std::size_t to = std::min(m_current->size, (used + kPopulateStep - 1) / kPopulateStep * kPopulateStep);
    madvise(m_current->base + m_populated, to - m_populated, kPopulateWrite);
    m_populated = to;
}

void BlockMemory::finish()
{
    if (!m_current)
        return;
    // Pages past the last piece were never needed.
    if (m_current->mapped) {
        const std::size_t page = PageSize();
        const std::size_t keep = (m_used + page - 1) & ~(page - 1);
        if (keep < m_current->size)
            madvise(m_current->base + keep, m_current->size - keep, MADV_DONTNEED);
    }
    m_current.reset();
    m_used = 0;
    m_populated = 0;
}
