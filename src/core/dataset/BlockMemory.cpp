#include "dataset/BlockMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// The first chunks of a result grow from 16 KiB; from the fifth on they are huge pages.
std::size_t ChunkSize(int index)
{
    static constexpr std::size_t sizes[] = {16 << 10, 64 << 10, 256 << 10, 1 << 20};
    return index < int(std::size(sizes)) ? sizes[index] : kHugePage;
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
        if (size % kHugePage == 0) {
            // Aligned to a huge page, so that the whole chunk can be one.
            void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (raw != MAP_FAILED) {
                char* start = reinterpret_cast<char*>(raw);
                char* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1)
                                                        & ~std::uintptr_t(kHugePage - 1));
                if (aligned > start)
                    munmap(start, std::size_t(aligned - start));
                const std::size_t after = std::size_t((start + size + kHugePage) - (aligned + size));
                if (after > 0)
                    munmap(aligned + size, after);
#ifdef MADV_HUGEPAGE
                madvise(aligned, size, MADV_HUGEPAGE);
#endif
                chunk->base = aligned;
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
    return {m_current->base, m_current};
}

void BlockMemory::finish()
{
    if (!m_current)
        return;
    // Pages past the last piece were never needed (a huge page is split for it).
    if (m_current->mapped) {
        const std::size_t page = PageSize();
        const std::size_t keep = (m_used + page - 1) & ~(page - 1);
        if (keep < m_current->size)
            madvise(m_current->base + keep, m_current->size - keep, MADV_DONTNEED);
    }
    m_current.reset();
    m_used = 0;
}
