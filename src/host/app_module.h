#pragma once
#include "main/entry_api.h"

#include <QString>

// The application module data/app.so beside the host, and its entry.
class AppModule {
public:
    // The module's path for a host in that folder.
    static QString pathBeside(const QString& hostFolder);
    // Loads the module with all its symbols resolved and looks up the entry.
    // False with error() when either fails. The module stays loaded for the
    // rest of the process.
    bool load(const QString& path);
    AppEntry entry() const { return entry_; }
    const QString& error() const { return error_; }

private:
    AppEntry entry_ = nullptr;
    QString error_;
};
