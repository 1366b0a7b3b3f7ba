#pragma once

// Gives the heap's free memory back to the system: at its top and in whole
// free pages, which the allocator otherwise keeps for later. Does nothing
// where the C library offers no such call.
void trimHeap();
