#include "memory_release.h"

#include "app.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// How long after a page closes the memory is given back: a page opened
// again at once still finds the database's pages in the cache.
constexpr int kAfterMs = 1000;

void release(App& app) {
    app.db().releaseMemory();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

void releaseMemorySoon(App& app) {
    // One timer per App, a child of it, so that it goes with the App.
    static const QString name = QStringLiteral("memoryRelease");
    auto* timer = app.findChild<QTimer*>(name, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(&app);
        timer->setObjectName(name);
        timer->setSingleShot(true);
        timer->setInterval(kAfterMs);
        QObject::connect(timer, &QTimer::timeout, &app, [&app] { release(app); });
    }
    if (!timer->isActive()) timer->start();
}
