/*
 * Limits glibc's malloc to one arena wherever the platform defines the setting.
 */
#include "base/MemoryArena.h"

#include <malloc.h>

void UseOneMemoryArena()
{
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
}
