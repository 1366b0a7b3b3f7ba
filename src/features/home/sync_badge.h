#pragma once
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>

class App;

// What the badge is shown from.
struct SyncFacts {
    bool connected = false;
    std::optional<QString> syncError;
    std::optional<QString> clockWarning;
    std::optional<QString> backupError;
    bool running = false;
    std::optional<QString> lastSync;
};

// How the badge looks: which icon, and its tooltip.
struct SyncLook {
    enum class Kind { hidden, backupWarning, problem, syncing, synced };
    Kind kind = Kind::hidden;
    QString tip;
};

// Not connected: only a backup failure shows. Connected: the first of the
// sync error, the clock warning and the backup failure; else "Syncing..."
// while a sync runs; else the time of the last good sync.
SyncLook syncLook(const SyncFacts& facts);

// The app bar's sync state. It follows the sync and backup services and
// runs the tap action, when one is set, on a press.
class SyncBadge : public QToolButton {
    Q_OBJECT
public:
    explicit SyncBadge(App& app, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    // Reads both services again and shows what follows.
    void reload();
    SyncLook look() const { return look_; }

private:
    App& app_;
    std::function<void()> onTap_;
    SyncLook look_;
};
