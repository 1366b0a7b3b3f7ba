#include "memory_release.h"

#include "app.h"

#include <QPointer>
#include <QTimer>
#include <sqlite3.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseMemorySoon(App& app) {
    static bool pending = false;
    if (pending) return;
    pending = true;
    QTimer::singleShot(0, &app, [a = QPointer<App>(&app)] {
        pending = false;
        if (!a) return;
        if (sqlite3* h = a->db().handle()) sqlite3_db_release_memory(h);
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}
