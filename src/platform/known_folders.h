#pragma once
#include <QString>

// The user's folders that the application keeps its data in. The start-up
// asks for them through this interface so tests hand in temporary folders.
class KnownFolders {
public:
    virtual ~KnownFolders() = default;
    // The per-user application-data folder of this program. Throws
    // std::runtime_error when the desktop names none.
    virtual QString appData() const = 0;
    // The user's documents folder. Throws std::runtime_error when the
    // desktop names none.
    virtual QString documents() const = 0;
};

// The desktop's own folders, as Qt's standard paths give them. The
// application-data folder follows the organisation and application names
// that the host sets on QCoreApplication.
class SystemKnownFolders : public KnownFolders {
public:
    QString appData() const override;
    QString documents() const override;
};

// A fixed pair of folders, for tests and tools.
class FixedKnownFolders : public KnownFolders {
public:
    FixedKnownFolders(QString appData, QString documents)
        : appData_(std::move(appData)), documents_(std::move(documents)) {}
    QString appData() const override { return appData_; }
    QString documents() const override { return documents_; }

private:
    QString appData_;
    QString documents_;
};

// The folder the program works in, and so where a print dialog proposes to
// print to a file: the documents folder when it exists, else the home
// folder. Never the program's own folder, which its setup replaces.
QString workingFolder(const KnownFolders& folders);

// The data folder itself is made by ensureFolder (data/owner_folders.h),
// for the owner only.

// Checks that an existing path is a folder that can be read. A path that
// does not exist yet passes (it is created when first written). Throws
// std::runtime_error otherwise.
void checkFolderUsable(const QString& path, const QString& what);
