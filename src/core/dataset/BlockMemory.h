#pragma once
// Memory for the finished blocks of one result, all its columns together: each block's values
// are packed into large chunks instead of an allocation of their own. A large result takes
// 2 MiB chunks whose pages are brought in 256 KiB at a time with one call instead of a page
// fault per 4 KiB; a small result starts with small chunks. Huge pages are not asked for: they
// slow the first scan of the rows on virtual machines. A chunk is freed when the last block in
// it is. Used by one thread at a time (the one that fills the blocks); blocks may be freed on
// any thread.
#include <cstddef>
#include <memory>

class BlockMemory {
public:
    struct Chunk;
    // A piece of memory and what keeps it alive.
    struct Piece {
        char* data = nullptr;
        std::shared_ptr<Chunk> owner;
    };

    BlockMemory();
    ~BlockMemory();
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;

    // `size` bytes, aligned to 8.
    [[nodiscard]] Piece take(std::size_t size);
    // No more pieces follow: the unused end of the current chunk goes back to the system.
    void finish();

private:
    void populateTo(std::size_t used);

    std::shared_ptr<Chunk> m_current;
    std::size_t m_used = 0;
    std::size_t m_populated = 0;   // of a mapped chunk: the pages brought in so far
    int m_chunks = 0;
};
