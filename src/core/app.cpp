/*
 * Holds the services over one database connection, making most of them on first use, and runs the
 * steps that involve several of them. Widgets reach the App through a property that attachTo()
 * sets on the root and of() looks for up the chain of parents. logout() and refresh() both end in
 * changed(). restore() runs as a chain of callbacks, so it can return before the work is done.
 */
#include "app.h"

#include "core/registry.h"
#include "core/widgets/focus_rules.h"
#include "data/backup.h"
#include "data/sync_service.h"
#include "data/factory.h"
#include "data/reports.h"

#include <QPointer>
#include <QWidget>
#include <stdexcept>

namespace {
const char* const appProperty = "loomdeskApp";
}

// auth_ is built from *db_, so db_ has to stay declared before it.
App::App(std::unique_ptr<AppDb> db, QString backupDir, QObject* parent)
    : QObject(parent), db_(std::move(db)), auth_(*db_), registry_(std::make_unique<Registry>()),
      backupDir_(std::move(backupDir)) {
    installFocusRules();
}

// Defined here because unique_ptr needs the full service types to delete them, and the header only
// declares them.
App::~App() = default;

App& App::of(const QWidget* widget) {
    // Starts at the widget itself, so the root finds its own App. A null widget goes straight to
    // the throw.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(appProperty);
        if (v.isValid())
            if (auto* app = qobject_cast<App*>(v.value<QObject*>())) return *app;
    }
    throw std::logic_error("App::of: the widget is not under the root view");
}

void App::attachTo(QWidget* root) { root->setProperty(appProperty, QVariant::fromValue<QObject*>(this)); }

Factory& App::factory() {
    if (!factory_) factory_ = std::make_unique<Factory>(*db_);
    return *factory_;
}

Reports& App::reports() {
    if (!reports_) reports_ = std::make_unique<Reports>(*db_);
    return *reports_;
}

Backup& App::backup() {
    if (!backup_) backup_ = std::make_unique<Backup>(*db_, backupDir_);
    return *backup_;
}

SyncService& App::sync() {
    if (!sync_) sync_ = std::make_unique<SyncService>(*db_, [this] { refresh(); });
    return *sync_;
}

OptRow App::user() {
    const auto& id = db_->userId();
    if (!id) return std::nullopt;
    return db_->first(
        "SELECT u.*, r.name AS role_name FROM users u JOIN roles r ON r.id = u.role_id "
        "WHERE u.id = ?",
        {*id});
}

bool App::can(const QString& module, const QString& action) { return db_->can(module, action); }

void App::refresh() { emit changed(); }

void App::logout() {
    // Draft and sign-in go before the signal, so whoever rebuilds on it sees the signed-out state.
    posDraft_.reset();
    auth_.logout();
    emit changed();
}

void App::restore(const QString& path, RestoreDone done) {
    QPointer<App> self(this);
    // The path is learned in the inner callback but reported from the outer one; both share this
    // holder.
    auto safety = std::make_shared<std::optional<QString>>();
    sync().paused(
        [self, path, safety](SyncService::Done finished) {
            if (!self) return;
            self->backup().restore(path, [safety, finished](std::exception_ptr error, std::optional<QString> copy) {
                *safety = std::move(copy);
                finished(error);
            });
        },
        [self, safety, done](std::exception_ptr error) {
            // When the App is gone, done is not called.
            if (!self) return;
            if (!error) {
                self->logout();
                self->sync().trySync();
            }
            // After an error done gets no path, even if a safety copy was made.
            if (done) done(error, error ? std::nullopt : *safety);
        });
}
