#pragma once
#include "data/backup.h"

#include <QEventLoop>
#include <QString>
#include <exception>
#include <optional>
#include <utility>

// Runs a restore to its end on the event loop; its error is thrown here.
inline std::optional<QString> restoreNow(Backup& backup, const QString& path) {
    std::optional<std::pair<std::exception_ptr, std::optional<QString>>> result;
    QEventLoop loop;
    backup.restore(path, [&](std::exception_ptr error, std::optional<QString> safety) {
        result.emplace(error, safety);
        loop.quit();
    });
    if (!result) loop.exec();
    if (result->first) std::rethrow_exception(result->first);
    return result->second;
}
