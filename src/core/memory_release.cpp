#include "memory_release.h"

#include "app.h"
#include "data/heap.h"

#include <QPixmapCache>
#include <QThreadPool>
#include <QTimer>

namespace {

// How long after a page closes the memory is given back: a page opened
// again at once still finds the database's pages in the cache.
constexpr int kAfterMs = 1000;

void release(App& app) {
    app.db().releaseMemory();
    // The icons of a closed page leave their drawn sizes in the pixmap
    // cache under keys that die with the icons: nothing finds them again.
    // What the style keeps there for the pages still shown is drawn anew
    // when they next paint.
    QPixmapCache::clear();
    // The painting of the pages ran on the shared pool's threads; idle ones
    // end now, with their stacks and their caches of freed blocks, rather
    // than half a minute later. While the pool works (freeing a list's
    // rows) nothing waits for it.
    QThreadPool::globalInstance()->waitForDone(0);
    trimHeap();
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
