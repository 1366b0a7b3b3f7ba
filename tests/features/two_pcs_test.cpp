// Two PCs of one unit, end to end through the screens and the sync server
// double as a working server: A sets the unit up and connects from the
// Backup & Server page, gets a code with Add PC; B joins with it from its
// setup page; both post and see each other's documents; the later edit
// wins and a tie keeps each PC's own row; A blocks B; B disconnects.
#include "core/app.h"
#include "core/messages.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/line_field.h"
#include "data/clock.h"
#include "data/factory.h"
#include "data/sync_service.h"
#include "features/home/home_shell.h"
#include "features/system/system_page.h"
#include "features/system/system_pcs.h"
#include "main/root_view.h"
#include "support/auth_fixture.h"
#include "support/fake_file_dialogs.h"
#include "support/shown_dialog.h"
#include "support/sync_server_double.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

bool waitFor(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, 20000); }

// Types into the input of a field, as the user would.
void type(QWidget* in, const char* name, const QString& text) {
    QWidget* field = in->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(field, nullptr) << name;
    QLineEdit* input = qobject_cast<QLineEdit*>(field);
    if (!input) input = field->findChild<QLineEdit*>();
    ASSERT_NE(input, nullptr) << name;
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
}

void press(QWidget* in, const char* name) {
    auto* b = in->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// One PC: its App over its own file and its root view at 1280 x 720.
struct Pc {
    explicit Pc(const QString& dir) : app(AppDb::open(dir + "/unit.db"), dir + "/backups") {
        app.setPlatform(&dialogs, nullptr);
        root = std::make_unique<LoomdeskApp>(app, appPages());
        root->resize(1280, 720);
        root->show();
    }
    ~Pc() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->parentWidget() && root->isAncestorOf(w)) w->close();
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    AppDb& db() { return app.db(); }
    // The Backup & Server page of the signed-in user, opened from the menu.
    SystemPage* systemPage() {
        auto* shell = qobject_cast<HomeShell*>(root->page());
        EXPECT_NE(shell, nullptr) << "not signed in";
        if (!shell) return nullptr;
        shell->open("system");
        return qobject_cast<SystemPage*>(shell->page());
    }
    void signIn() {
        type(root->page(), "login.userName", authfix::kAdminName);
        type(root->page(), "login.password", "secret1");
        press(root->page(), "login.submit");
    }
    // Sync Now on the page, to its end; returns the message it left.
    QString syncNow() {
        SystemPage* page = systemPage();
        if (!page) return "<no page>";
        QTest::mouseClick(page->syncNowButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !page->busy(); }));
        return MessageBar::of(root.get())->text();
    }

    FakeDialogs dialogs;
    App app;
    std::unique_ptr<LoomdeskApp> root;
};

class TwoPcs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dirA.isValid() && dirB.isValid());
        authfix::useFastHashes();
        setClock(&clock);
        server.working = true;
        server.pageSize = 25;
        a = std::make_unique<Pc>(dirA.path());
        b = std::make_unique<Pc>(dirB.path());
    }
    void TearDown() override {
        b.reset();
        a.reset();
        setClock(nullptr);
    }
    // A moment later on both PCs' shared clock.
    void later() { clock.advanceMs(1000); }

    QString purchaseOn(Pc& pc, const QString& supplier, const QString& material, qint64 rate) {
        Factory& f = pc.app.factory();
        const QString id = f.purchase({.date = "2026-06-01", .kind = "credit",
                                       .lines = {PurchaseLine{material, std::nullopt, 10, rate}},
                                       .supplierId = supplier});
        pc.app.refresh();
        return id;
    }

    QTemporaryDir dirA, dirB;
    FixedClock clock{QDateTime::currentDateTimeUtc()};
    SyncServerDouble server;
    std::unique_ptr<Pc> a, b;
};

TEST_F(TwoPcs, ShareTheUnitThroughTheScreens) {
    // A: the setup page, then Backup & Server.
    type(a->root->page(), "setup.unitName", "Rangrez Stitching");
    type(a->root->page(), "setup.ownerName", "Saima Rangrez");
    type(a->root->page(), "setup.password", "secret1");
    type(a->root->page(), "setup.confirm", "secret1");
    press(a->root->page(), "setup.save");
    SystemPage* pageA = a->systemPage();
    ASSERT_NE(pageA, nullptr);
    type(pageA, "system.address", server.url());
    type(pageA, "system.key", server.serverKey);
    press(pageA, "system.connect");
    ASSERT_TRUE(waitFor([&] { return !pageA->busy(); }));
    ASSERT_EQ(MessageBar::of(a->root.get())->text(), "Connected. All data is on the server.");

    // Masters and a purchase on A, sent with Sync Now.
    const QString supplier = a->app.factory().saveMaster("suppliers", Row{{"name", "Mills"}});
    const QString cloth = a->app.factory().saveMaster(
        "materials", Row{{"name", "Cloth"}, {"uom", "meter"}, {"has_color", qint64(0)}});
    const QString fromA = purchaseOn(*a, supplier, cloth, 100);
    EXPECT_EQ(a->syncNow(), "Sync complete.");

    // Add PC gives the code in its dialog.
    press(pageA, "system.addPc");
    ASSERT_TRUE(waitFor([&] { return shownDialog("addPcDialog") != nullptr; }));
    QDialog* codeDialog = shownDialog("addPcDialog");
    const QString code = codeDialog->findChild<QLabel*>("addPc.code")->text();
    EXPECT_EQ(codeDialog->findChild<QLabel*>("addPc.address")->text(), server.url());
    press(codeDialog, "addPc.done");

    // B: "Connect to existing unit" on its setup page, then sign in.
    press(b->root->page(), "setup.connect");
    QDialog* join = shownDialog("joinDialog");
    ASSERT_NE(join, nullptr);
    type(join, "join.address", server.url());
    type(join, "join.code", code);
    press(join, "join.connect");
    ASSERT_TRUE(waitFor([&] { return b->root->page() && b->root->page()->objectName() == "loginPage"; }));
    EXPECT_EQ(b->db().setting("device_code"), "B");
    b->signIn();
    ASSERT_TRUE(b->app.user());
    EXPECT_EQ(b->db().intOf("SELECT COUNT(*) FROM purchases WHERE id = ?", {fromA}), 1);

    // B posts; after both sync each has the other's documents.
    later();
    const QString fromB = purchaseOn(*b, supplier, cloth, 120);
    EXPECT_TRUE(b->db().scalar("SELECT doc_no FROM purchases WHERE id = ?", {fromB}).toString().contains("-B-"));
    EXPECT_EQ(b->syncNow(), "Sync complete.");
    EXPECT_EQ(a->syncNow(), "Sync complete.");
    for (Pc* pc : {a.get(), b.get()})
        EXPECT_EQ(pc->db().intOf("SELECT COUNT(*) FROM purchases WHERE id IN (?, ?)", {fromA, fromB}), 2);
    EXPECT_EQ(a->db().intOf("SELECT COUNT(*) FROM journal_lines WHERE source_id = ?", {fromB}),
              b->db().intOf("SELECT COUNT(*) FROM journal_lines WHERE source_id = ?", {fromB}));

    // The later edit wins on both.
    later();
    a->app.factory().saveMaster("suppliers", Row{{"name", "Mills"}, {"phone", "A's number"}}, supplier);
    later();
    b->app.factory().saveMaster("suppliers", Row{{"name", "Mills"}, {"phone", "B's number"}}, supplier);
    EXPECT_EQ(a->syncNow(), "Sync complete.");
    EXPECT_EQ(b->syncNow(), "Sync complete.");
    EXPECT_EQ(a->syncNow(), "Sync complete.");
    for (Pc* pc : {a.get(), b.get()})
        EXPECT_EQ(pc->db().scalar("SELECT phone FROM suppliers WHERE id = ?", {supplier}).toString(), "B's number");

    // Edits at the very same moment: each PC keeps its own.
    later();
    a->app.factory().saveMaster("suppliers", Row{{"name", "Mills"}, {"address", "A's road"}}, supplier);
    b->app.factory().saveMaster("suppliers", Row{{"name", "Mills"}, {"address", "B's road"}}, supplier);
    EXPECT_EQ(a->syncNow(), "Sync complete.");
    EXPECT_EQ(b->syncNow(), "Sync complete.");
    EXPECT_EQ(a->syncNow(), "Sync complete.");
    EXPECT_EQ(a->db().scalar("SELECT address FROM suppliers WHERE id = ?", {supplier}).toString(), "A's road");
    EXPECT_EQ(b->db().scalar("SELECT address FROM suppliers WHERE id = ?", {supplier}).toString(), "B's road");

    // A blocks B from its PCs card; B's next sync gets the server's sentence.
    pageA = a->systemPage();
    press(pageA, "system.showPcs");
    ASSERT_TRUE(waitFor([&] { return pageA->pcsCard()->rows().size() == 2; }));
    QWidget* rowB = nullptr;
    for (QWidget* row : pageA->pcsCard()->rows())
        if (row->findChild<QLabel*>("system.device.badge")->text() == "B") rowB = row;
    ASSERT_NE(rowB, nullptr);
    EXPECT_EQ(pageA->pcsCard()->rows()[0]->findChild<QLabel*>("system.device.thisPc")->text(), "This PC");
    press(rowB, "system.device.action");
    ASSERT_TRUE(waitFor([&] { return !pageA->busy() && !pageA->pcsCard()->rows().isEmpty(); }));
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* row : pageA->pcsCard()->rows())
            if (row->findChild<QLabel*>("system.device.subtitle")->text().startsWith("Blocked"))
                return true;
        return false;
    }));
    EXPECT_EQ(b->syncNow(), server.blockedText);
    EXPECT_EQ(b->systemPage()->syncError()->text(), server.blockedText);

    // B disconnects: its data stays, the connection goes.
    SystemPage* pageB = b->systemPage();
    press(pageB, "system.disconnect");
    QDialog* ask = shownDialog("confirmDialog");
    ASSERT_NE(ask, nullptr);
    press(ask, "confirmDialog.confirm");
    ASSERT_TRUE(waitFor([&] { return !pageB->busy(); }));
    EXPECT_FALSE(b->app.sync().connected());
    EXPECT_TRUE(pageB->connectCard()->isVisible());
    EXPECT_EQ(b->db().intOf("SELECT COUNT(*) FROM purchases"), 2);
}

}  // namespace
