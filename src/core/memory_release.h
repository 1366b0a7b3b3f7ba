#pragma once

class App;

// Gives back what a closed page held, a second later: the pages of the
// database's cache that no statement uses (a year of documents fills all
// of it) and the statements kept prepared, the pixmaps its icons left in
// the pixmap cache, the shared pool's idle threads, and the heap's free
// memory at its top and in whole free pages, which the allocator otherwise
// keeps. Calls meanwhile make one release.
void releaseMemorySoon(App& app);
