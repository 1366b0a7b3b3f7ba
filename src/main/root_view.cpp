/*
 * Decides which page belongs in the window and swaps it in. route() works out the place from the
 * database and the signed-in user, rebuild() compares it with the place now shown, and make()
 * turns a new place into a widget through the factories or a placeholder. The constructor builds
 * the first page, and after that App::changed drives rebuild().
 */
#include "root_view.h"

#include "core/app.h"
#include "core/registry.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtDebug>
#include <exception>

Route route(App& app) {
    // The order matters: a user can only be asked for once the unit and a first admin exist, so
    // both set-up checks come before the sign-in check.
    if (!app.db().setting("unit_id")) return {Screen::setup, {}};
    if (app.auth().needsFirstAdmin()) return {Screen::setup, {}};
    const OptRow user = app.user();
    if (!user) return {Screen::signIn, {}};
    return {Screen::home, user->text("id")};
}

namespace {

// Stands in for a page until its feature provides it.
QWidget* placeholder(const QString& name, const QString& text) {
    auto* label = new QLabel;
    label->setObjectName(name);
    // User and role names from the database end up in this text, so a "<" in them must not turn
    // the label into rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

}  // namespace

LoomdeskApp::LoomdeskApp(App& app, RootPages pages, QWidget* parent)
    : QWidget(parent), app_(app), pages_(std::move(pages)) {
    setObjectName("rootView");
    app_.attachTo(this);
    // The features have to be in the registry before the first rebuild(), because the home factory
    // may read the menu from it.
    app_.registry().plugIn(pages_.features);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&app_, &App::changed, this, &LoomdeskApp::rebuild);
    rebuild();
}

void LoomdeskApp::rebuild() {
    Route next;
    try {
        next = route(app_);
    } catch (const std::exception& e) {
        // Keep what is shown rather than lose the user's input over a read
        // that failed.
        qWarning("Root view: the page could not be chosen: %s", e.what());
        return;
    }
    // The page_ test lets the first call through: route_ starts as setup with no user, which
    // equals the first route on a new PC. It also gives a fresh page if the old one was destroyed
    // elsewhere.
    if (page_ && next == route_) return;
    // Made before the old page is touched, so page_ and route_ still belong together if a factory
    // throws.
    QWidget* fresh = make(next);
    if (QWidget* old = page_) {
        layout()->removeWidget(old);
        old->hide();
        // The change may come from a handler of the old page itself.
        old->deleteLater();
    }
    route_ = next;
    page_ = fresh;
    layout()->addWidget(fresh);
    fresh->show();
}

QWidget* LoomdeskApp::make(const Route& r) {
    switch (r.screen) {
    case Screen::setup:
        if (pages_.setup) return pages_.setup(app_);
        return placeholder("setupPlaceholder", tr("First-time setup of this PC"));
    case Screen::signIn:
        if (pages_.signIn) return pages_.signIn(app_);
        return placeholder("loginPlaceholder", tr("Sign in"));
    case Screen::home:
        // Without a home factory the code leaves the switch and builds a text with the user's name
        // and role, such as "Velmora Loomdesk", then "Ann (Clerk)" on the next line.
        if (pages_.home) return pages_.home(app_);
        break;
    }
    const OptRow user = app_.user();
    QString text = tr("Velmora Loomdesk");
    if (user)
        text += QLatin1Char('\n') + user->text("full_name") + QStringLiteral(" (") +
                user->text("role_name") + QLatin1Char(')');
    return placeholder("homePlaceholder", text);
}
