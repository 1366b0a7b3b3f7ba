/*
 * Loads the application's shared library and keeps either its entry function or the loader's error
 * text for the host.
 */
#include "app_module.h"

#include <QDir>
#include <QLibrary>

QString AppModule::pathBeside(const QString& hostFolder) {
    return QDir(hostFolder).filePath(QStringLiteral("data/app.so"));
}

bool AppModule::load(const QString& path) {
    // Never unloaded: the App and its widgets live until the process ends.
    auto* lib = new QLibrary(path);
    // A missing symbol then fails load() here, not a later call.
    lib->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!lib->load()) {
        error_ = lib->errorString();
        delete lib;
        return false;
    }
    entry_ = reinterpret_cast<AppEntry>(lib->resolve(appEntryName));
    if (!entry_) {
        error_ = lib->errorString();
        return false;
    }
    return true;
}
