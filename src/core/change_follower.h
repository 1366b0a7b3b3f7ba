#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class App;
class QTimer;
class QWidget;

// How a page follows the change notice (App::changed): while the page is
// shown, a burst of notices (every notice that comes before the event loop
// turns again) makes one reload, run from the event loop; while the page is
// hidden a notice only marks it stale, and it reloads once, at once, when it
// is shown again. A child of the page, made by the page; when the page
// goes, the memory it held is given back (releaseMemorySoon).
class ChangeFollower : public QObject {
    Q_OBJECT
public:
    ChangeFollower(App& app, QWidget* page, std::function<void()> reload);
    ~ChangeFollower() override;

    // The page has just read the database by itself (its first build, a
    // filter change): no reload is owed any more.
    void reloaded();
    // A notice came while the page was hidden.
    bool isStale() const { return stale_; }
    // A reload waits for the event loop.
    bool isPending() const;

    // Runs now every reload that waits for the event loop (tests and
    // benchmarks, which do not turn the loop between a notice and a look).
    static void flushAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notice();
    void run();

    QPointer<App> app_;
    QWidget* page_;
    std::function<void()> reload_;
    QTimer* timer_;
    bool stale_ = false;
};
