/*
 * Hands free heap pages back through glibc, elsewhere doing nothing.
 */
#include "heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void trimHeap() {
#if defined(__GLIBC__)
    // Zero keeps no spare room at the heap's top.
    malloc_trim(0);
#endif
}
