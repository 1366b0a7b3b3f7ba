#pragma once
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The desktop's file dialogs. Each call returns at once; `done` runs later
// on the UI thread with the chosen path, or none when the user cancelled.
// `done` is not called when the parent goes away while the dialog is up.
class FileDialogs {
public:
    using Done = std::function<void(std::optional<QString>)>;
    virtual ~FileDialogs() = default;

    // An existing file, starting in folder when it exists (else the home
    // folder); filter as "Backups (*.db)".
    virtual void openFile(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter, Done done) = 0;
    // An existing folder.
    virtual void pickFolder(QWidget* parent, const QString& title, Done done) = 0;
    // A place to save to, starting with the suggested file: a bare name, or
    // a path whose folder the dialog opens in when it exists; filter as in
    // openFile.
    virtual void saveFile(QWidget* parent, const QString& title, const QString& suggested,
                          const QString& filter, Done done) = 0;
};

// Qt's own file dialogs, opened window-modal.
class QtFileDialogs : public FileDialogs {
public:
    void openFile(QWidget* parent, const QString& title, const QString& folder,
                  const QString& filter, Done done) override;
    void pickFolder(QWidget* parent, const QString& title, Done done) override;
    void saveFile(QWidget* parent, const QString& title, const QString& suggested,
                  const QString& filter, Done done) override;
};
