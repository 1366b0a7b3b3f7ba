#pragma once
// Runs the backup service's copies to their end on the event loop, for
// tests that look at the files and settings a copy leaves.
#include "data/backup.h"

#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>

namespace backupwait {

// Spins the event loop until no copy is being written or waits.
inline void untilIdle(Backup& backup) {
    if (!backup.copying()) return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!backup.copying()) loop.quit();
    });
    poll.start(1);
    loop.exec();
}

// An automatic copy, run to its end.
inline void autoNow(Backup& backup) {
    backup.autoBackup();
    untilIdle(backup);
}

// A copy to path, run to its end; its error is thrown here.
inline void saveNow(Backup& backup, const QString& path) {
    std::optional<std::exception_ptr> result;
    QEventLoop loop;
    backup.save(path, [&](std::exception_ptr error) {
        result = error;
        loop.quit();
    });
    if (!result) loop.exec();
    if (*result) std::rethrow_exception(*result);
}

}  // namespace backupwait
