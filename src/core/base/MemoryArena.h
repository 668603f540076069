#pragma once
// Result blocks are allocated on the thread that fetches them and live as long as the result.
// glibc gives every thread its own arena, whose heaps grow by small mprotect steps, which a
// fetch on a worker thread would pay for. The program has few threads that allocate, so they
// share one arena. Call first in main().
void UseOneMemoryArena();
