/*
 * Gives each test its own database file, App and root window, and takes them down again before the
 * next one. SetUp puts the fixed clock in place before the database opens, so setting up the unit
 * already reads that time. No page exists until a test calls open(), which leaves room to sign in
 * another user with signInWithSystem() first.
 */
#pragma once
// The "Backup & Server" screen over a fresh unit at a fixed time: the App in
// a 1280 x 720 window, the host's file dialogs faked.
#include "core/app.h"
#include "core/messages.h"
#include "data/clock.h"
#include "features/system/system_page.h"
#include "support/auth_fixture.h"
#include "support/fake_file_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SystemPageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        setClock(&clock);
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        app->setPlatform(&dialogs, nullptr);
        authfix::setUpUnit(db());
        root = std::make_unique<QWidget>();
        app->attachTo(root.get());
        root->resize(1280, 720);
        root->show();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) w->close();
        // Deletes now whatever was left to deleteLater, while the App and the root window still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page_ = nullptr;
        root.reset();
        app.reset();
        // The clock is a member of the fixture, so the global pointer to it must go before the
        // fixture does.
        setClock(nullptr);
    }
    AppDb& db() { return app->db(); }
    SystemPage* open() {
        // Deleting null does nothing on the first call; a later call makes pointers from the
        // earlier one invalid.
        delete page_;
        page_ = new SystemPage(*app, root.get());
        page_->resize(1280, 720);
        page_->show();
        return page_;
    }
    MessageBar* bar() { return MessageBar::of(root.get()); }
    // Gives the signed-in user a role with SYSTEM view and, if asked, edit.
    void signInWithSystem(bool edit) {
        authfix::signInAs(db(), "Manager", "clerk");
        const QString role = authfix::roleId(db(), "Manager");
        db().tx([&] {
            db().insert("role_permissions",
                        Row{{"role_id", role}, {"module", "SYSTEM"}, {"can_view", qint64(1)}, {"can_add", qint64(0)},
                            {"can_edit", qint64(edit ? 1 : 0)}, {"can_delete", qint64(0)}, {"can_print", qint64(0)}});
        });
    }

    QTemporaryDir tmp;
    FixedClock clock{QDateTime(QDate(2026, 12, 26), QTime(9, 5, 30))};
    FakeDialogs dialogs;
    std::unique_ptr<App> app;
    std::unique_ptr<QWidget> root;
    SystemPage* page_ = nullptr;
};
