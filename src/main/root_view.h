#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class App;
class Registry;

// The three places the root view can be at.
enum class Screen { setup, signIn, home };

// Where the root view should be now: the setup page while this PC has no
// unit or the unit has no user, the sign-in page while nobody is signed in,
// else the home shell of the signed-in user (userId tells one shell from
// another). Reads the database every time; caches nothing.
struct Route {
    Screen screen = Screen::setup;
    QString userId;  // home only
    bool operator==(const Route&) const = default;
};
Route route(App& app);

// How the root view makes its pages (a missing one gives a plain
// placeholder), and what plugs the features into the App's registry; the
// root view runs that once per App before it makes a page.
struct RootPages {
    using Factory = std::function<QWidget*(App&)>;
    Factory setup;
    Factory signIn;
    Factory home;  // made anew for every signed-in user
    std::function<void(Registry&)> features;
};

// The application's pages, with every feature's registration.
RootPages appPages();

// The root view: shows the page the router picks and picks again on every
// App::changed(). A page is kept while the route stays the same (so a
// rebuild for the same user keeps the home shell and its state) and made
// anew when it changes.
class LoomdeskApp : public QWidget {
    Q_OBJECT
public:
    LoomdeskApp(App& app, RootPages pages, QWidget* parent = nullptr);
    App& app() { return app_; }
    QWidget* page() const { return page_; }
    const Route& currentRoute() const { return route_; }

    // Runs the router and shows what it picks.
    void rebuild();

private:
    QWidget* make(const Route& r);

    App& app_;
    RootPages pages_;
    QPointer<QWidget> page_;
    Route route_;
};
