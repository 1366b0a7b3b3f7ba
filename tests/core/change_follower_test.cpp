// How pages follow the change notice: a burst of notices makes one reload
// of a shown page, when the event loop turns; a hidden page reloads once it
// is shown again, never before.
#include "core/app.h"
#include "core/change_follower.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        page = std::make_unique<QWidget>();
        page->resize(200, 100);
        follower = new ChangeFollower(*app, page.get(), [this] { ++reloads; });
    }
    QTemporaryDir tmp;
    std::unique_ptr<App> app;
    std::unique_ptr<QWidget> page;
    ChangeFollower* follower = nullptr;
    int reloads = 0;
};

TEST_F(FollowerTest, ABurstOfNoticesMakesOneReloadOfAShownPage) {
    page->show();
    for (int i = 0; i < 5; ++i) app->refresh();
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(follower->isPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
    // The next notice is the next burst.
    app->refresh();
    ChangeFollower::flushAll();
    EXPECT_EQ(reloads, 2);
}

TEST_F(FollowerTest, AHiddenPageReloadsOnceWhenShownAgain) {
    for (int i = 0; i < 3; ++i) app->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(follower->isStale());
    page->show();
    EXPECT_EQ(reloads, 1);  // at once, before the page is drawn
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
    page->hide();
    page->show();
    EXPECT_EQ(reloads, 1) << "shown again without a notice: nothing to read";
}

TEST_F(FollowerTest, APageHiddenBeforeItsReloadWaitsUntilShown) {
    page->show();
    app->refresh();
    page->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(follower->isStale());
    page->show();
    EXPECT_EQ(reloads, 1);
}

TEST_F(FollowerTest, AReadOfItsOwnDropsTheReloadOwed) {
    page->show();
    app->refresh();
    follower->reloaded();
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 0);
    page->hide();
    app->refresh();
    follower->reloaded();
    page->show();
    EXPECT_EQ(reloads, 0);
}

}  // namespace
