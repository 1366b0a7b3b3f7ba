#pragma once
// Fixtures for screen tests: the App over a unit in a temporary folder and
// a root window attached to it. Header-only, because they need the widget
// layer that the support library does not link.
#include "core/app.h"
#include "core/change_follower.h"
#include "data/app_db.h"
#include "data/clock.h"
#include "data/factory.h"
#include "support/auth_fixture.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QSize>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override {
        closeWindows();
        app.reset();
    }

    // A new unit with its administrator signed in, and a root window of
    // this size attached to the App. A fixture over a database made
    // elsewhere calls openDb and attachRoot itself.
    void start(QSize size = {1280, 720}, bool shown = true) {
        openUnit();
        if (HasFatalFailure()) return;
        attachRoot(size, shown);
    }

    // Opens a new database in the temporary folder, creates the unit in it
    // and signs the administrator in (adminId).
    void openUnit() {
        ASSERT_TRUE(tmp.isValid());
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        adminId = authfix::setUpUnit(db());
    }
    // Runs the App over a database made elsewhere.
    void openDb(std::unique_ptr<AppDb> store) {
        ASSERT_TRUE(tmp.isValid());
        app = std::make_unique<App>(std::move(store), tmp.filePath("backups"));
    }
    // A root window attached to the App, resized unless the size is
    // invalid, and shown when asked.
    void attachRoot(QSize size = {1280, 720}, bool shown = true) {
        root = std::make_unique<QWidget>();
        app->attachTo(root.get());
        if (size.isValid()) root->resize(size);
        if (shown) root->show();
    }
    // Closes every open dialog, runs the pending deletes and drops the root.
    void closeWindows() {
        closeDialogs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        root.reset();
    }

    static void closeDialogs() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) w->close();
    }

    AppDb& db() { return app->db(); }
    Factory& f() { return app->factory(); }
    // A change notice, and the reloads it owes the shown pages run at once
    // (the event loop would run them next).
    void changeNotice() {
        app->refresh();
        ChangeFollower::flushAll();
    }

    QTemporaryDir tmp;
    std::unique_ptr<App> app;
    std::unique_ptr<QWidget> root;
    QString adminId;
};

// The unit on a ticking clock with a builder for its master data. There is
// no root window unless the test attaches one; forms may stand on their own.
class UnitFixture : public AppFixture {
protected:
    explicit UnitFixture(const QDateTime& now = QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC)) : clock(now) {}

    void SetUp() override {
        setClock(&clock);
        openUnit();
        if (HasFatalFailure()) return;
        b = std::make_unique<UnitBuilder>(db());
    }
    void TearDown() override {
        b.reset();
        AppFixture::TearDown();
        setClock(nullptr);
    }

    TickingClock clock;
    std::unique_ptr<UnitBuilder> b;
};
