// Postings survive a process killed at any moment: the database stays sound
// and every document whose posting returned is whole. The test runs its own
// program again as the child that posts, and kills it with SIGKILL.
#include "data/schema.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Setting this variable turns the skipped child test into the posting loop. The three parts are
// split on '|', so neither path may contain that character.
constexpr const char* kChildEnv = "LOOMDESK_CRASH_CHILD";  // "<db path>|<side file>|<user id>"
constexpr int kKills = 20;

QString idOf(AppDb& db, const QString& sql) { return db.scalar(sql).toString(); }

// Writes one whole line with one write call, so a kill leaves at most a
// partial last line, never a mixed one.
void record(int fd, const QString& table, const QString& id, qsizetype lines) {
    // The spaces separate the fields and the newline marks the line as complete; readSideFile
    // relies on both.
    const QByteArray text = QStringLiteral("%1 %2 %3\n").arg(table, id).arg(lines).toUtf8();
    // A failed or short write ends the child, since going on would leave a returned posting out of
    // the list.
    if (::write(fd, text.constData(), size_t(text.size())) != text.size()) std::abort();
}

// The child: posts a cycle of documents until it is killed.
TEST(CrashChild, PostsUntilKilled) {
    // In an ordinary run the variable is unset, and splitting the empty text gives one part, not
    // three, so the test skips.
    const QStringList childArgs = QString::fromUtf8(qgetenv(kChildEnv)).split(QLatin1Char('|'));
    if (childArgs.size() != 3) GTEST_SKIP() << "runs only as the child of Crash.KilledPostingsLeaveWholeDocuments";
    auto db = AppDb::open(childArgs[0]);
    db->setUserId(childArgs[2]);
    Factory f(*db);
    // O_APPEND keeps the entries of earlier rounds. Lines go straight to the kernel with no buffer
    // in the process, so a finished write outlives SIGKILL.
    const int fd = ::open(childArgs[1].toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    ASSERT_GE(fd, 0);

    // The ids were made in the parent process, so the child finds them again through the names
    // given there.
    const QString godam = db->godamId();
    const QString shop = idOf(*db, "SELECT id FROM locations WHERE name = 'Shop'");
    const QString supplier = idOf(*db, "SELECT id FROM suppliers");
    const QString worker = idOf(*db, "SELECT id FROM staff");
    const QString cloth = idOf(*db, "SELECT id FROM materials WHERE name = 'Cloth'");
    const QString lining = idOf(*db, "SELECT id FROM materials WHERE name = 'Lining'");
    const QString red = idOf(*db, "SELECT id FROM colors WHERE name = 'Red'");
    const QString blue = idOf(*db, "SELECT id FROM colors WHERE name = 'Blue'");
    // The size alone picks the variant, because the parent builds one item with M only in blue and
    // L only in red.
    const QString mBlue = idOf(*db, "SELECT v.id FROM variants v JOIN sizes s ON s.id = v.size_id WHERE s.name = 'M'");
    const QString lRed = idOf(*db, "SELECT v.id FROM variants v JOIN sizes s ON s.id = v.size_id WHERE s.name = 'L'");
    const QString date = QStringLiteral("2025-02-01");
    // Stdout is a pipe here and would be buffered; without the flush the parent would keep waiting
    // for this word.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    for (;;) {
        // Each cycle leaves a surplus at every step, so repeating it does not run short: of M
        // blue, 4 are cut, 3 stitched, 2 transferred and 1 written off.
        const QList<PurchaseLine> bought{PurchaseLine{cloth, std::nullopt, 10, 100}, PurchaseLine{lining, red, 5, 50},
                                         PurchaseLine{lining, blue, 5, 60}};
        // The posting runs while the arguments are evaluated, so its id is written only after it
        // has returned. A kill in between leaves a document that is in the database but not in the
        // list.
        record(fd, "purchases",
               f.purchase({.date = date, .kind = "credit", .lines = bought, .supplierId = supplier}), 3);
        const QList<WorkLine> cut{WorkLine{.variantId = mBlue, .qty = 4}, WorkLine{.variantId = lRed, .qty = 2}};
        record(fd, "production_docs", f.cutting({.date = date, .staffId = worker, .lines = cut}), 2);
        record(fd, "production_docs",
               f.stitching({.date = date, .staffId = worker, .lines = {WorkLine{.variantId = mBlue, .qty = 3}}}), 1);
        record(fd, "transfers", f.transfer({.from = godam, .to = shop, .pieces = {{mBlue, 2}}, .date = date}), 1);
        record(fd, "adjustments",
               f.adjustStock({.stock = "ready", .location = shop, .variant = mBlue, .qty = -1, .reason = "damage",
                              .date = date}),
               1);
        try {  // a refused document rolls back mid-way
            // The cycle cuts only 2 of L red, so 100000 would take 50000 cycles. The first line
            // asks for just 1, so the refusal comes from the second.
            f.stitching({.date = date, .staffId = worker,
                         .lines = {WorkLine{.variantId = lRed, .qty = 1}, WorkLine{.variantId = lRed, .qty = 100000}}});
        } catch (const AppError&) {
        }
    }
}

struct Entry {
    QString table, id;
    int lines = 0;
};

QList<Entry> readSideFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<Entry> out;
    const QByteArray all = file.readAll();
    // Cuts off an unfinished last line: in "purchases p1 3\ntransf" the newline is at index 14, so
    // 15 bytes are kept. With no newline, -1 + 1 keeps nothing. The empty piece after the last
    // newline fails the three-part test below.
    for (const QByteArray& line : all.left(all.lastIndexOf('\n') + 1).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3) out << Entry{QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]), parts[2].toInt()};
    }
    return out;
}

// Every live document in the file is whole: lines, one move per line and
// movement, and its journal. Returns what is wrong.
QStringList brokenDocuments(AppDb& db) {
    QStringList broken;
    auto count = [&](const QString& sql, const QString& id) { return db.intOf(sql, {id}); };
    // Moves and journal lines are matched by document id alone, whatever the table of the
    // document.
    auto moves = [&](const QString& id) { return count("SELECT COUNT(*) FROM stock_moves WHERE source_id = ?", id); };
    auto journal = [&](const QString& id) { return count("SELECT COUNT(*) FROM journal_lines WHERE source_id = ?", id); };
    auto check = [&](bool ok, const QString& what, const QString& id) {
        if (!ok) broken << what + QLatin1Char(' ') + id;
    };
    for (const Row& r : db.query("SELECT id FROM purchases")) {
        const QString id = r.text("id");
        const qint64 lines = count("SELECT COUNT(*) FROM purchase_lines WHERE doc_id = ?", id);
        // These figures mirror the child's purchase of three lines; change both together.
        check(lines == 3 && moves(id) == lines && journal(id) == 2, "purchase", id);
    }
    for (const Row& r : db.query("SELECT id, stage FROM production_docs")) {
        const QString id = r.text("id");
        const bool stitch = r.text("stage") == QLatin1String("stitching");
        const qint64 lines = count("SELECT COUNT(*) FROM production_lines WHERE doc_id = ?", id);
        const qint64 used = count("SELECT COUNT(*) FROM production_materials WHERE doc_id = ? AND used_qty > 0", id);
        // Stitching needs two moves per line and cutting one, plus one for each material with a
        // used quantity. Two cut lines using three materials would need 2 + 3 = 5 moves. Requiring
        // a line rejects a bare header.
        check(lines > 0 && moves(id) == lines * (stitch ? 2 : 1) + used && journal(id) == 3,
              r.text("stage"), id);
    }
    for (const Row& r : db.query("SELECT id FROM transfers")) {
        const QString id = r.text("id");
        const qint64 lines = count("SELECT COUNT(*) FROM transfer_lines WHERE doc_id = ?", id);
        // A transfer has two moves for its single line and must leave no journal lines.
        check(lines == 1 && moves(id) == 2 && journal(id) == 0, "transfer", id);
    }
    // Opening adjustments are left out, as the child posts only ones for damage.
    for (const Row& r : db.query("SELECT id FROM adjustments WHERE reason <> 'opening'")) {
        const QString id = r.text("id");
        check(moves(id) == 1 && journal(id) == 2, "adjustment", id);
    }
    return broken;
}

// The database is built once and goes through all the rounds, so each child starts from what the
// earlier kills left behind.
TEST(Crash, KilledPostingsLeaveWholeDocuments) {
    QString dbPath, userId;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        PostingUnit u;
        UnitBuilder& b = *u.b;
        b.location("Shop");
        b.supplier("Mills");
        const QString worker = b.worker("Aslam");
        const QString cloth = b.material("Cloth"), lining = b.material("Lining", true);
        const QString red = b.color("Red"), blue = b.color("Blue");
        const QString shirt = b.item("Shirt", 30, 50);
        b.recipe(shirt, cloth, 1);
        b.recipe(shirt, lining, 0.5);
        b.variant(shirt, b.size("M"), blue);
        b.variant(shirt, b.size("L"), red);
        userId = *u.db->userId();
        // Closed before the copy, so that nothing SQLite keeps outside the main file is missed.
        // The copy lies in the outer directory, which outlasts this block.
        u.db->close();
        dbPath = dir.filePath("crash.db");
        ASSERT_TRUE(QFile::copy(u.dir.filePath("unit.db"), dbPath));
        (void)worker;
    }
    const QString sidePath = dir.filePath("posted.txt");

    qint64 seen = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildEnv, dbPath + "|" + sidePath + "|" + userId);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        // The filter keeps the child from running this test too and starting children of its own.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CrashChild.PostsUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        while (!child.readAllStandardOutput().contains("ready")) {
            // A child that skipped or failed early ends the wait here instead of leaving the loop
            // spinning.
            ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
            child.waitForReadyRead(1000);
        }
        // Microseconds: from 2 ms to just under 250 ms, so the kills land at different points of
        // the cycle.
        QThread::usleep(QRandomGenerator::global()->bounded(2000, 250000));
        // Must come before the kill: QProcess gives 0 as the id of an ended process, and kill with
        // 0 signals the caller's whole process group.
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        // The child has to be gone, and its file locks with it, before the database is opened
        // here.
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        // SQLite discards an interrupted transaction when the file is next used, so the checks
        // below see the recovered state.
        auto db = AppDb::open(dbPath);
        EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        EXPECT_INVARIANTS(*db);
        const QStringList broken = brokenDocuments(*db);
        EXPECT_TRUE(broken.isEmpty()) << broken.join("\n").toStdString();
        const QList<Entry> posted = readSideFile(sidePath);
        // The list covers all rounds so far, so documents from earlier rounds are checked again
        // after each kill.
        for (const Entry& e : posted) {
            // A table name cannot be bound as a parameter, so it must be a known one before it is
            // joined into the SQL.
            ASSERT_TRUE(findTable(e.table)) << e.table.toStdString();
            const OptRow header = db->first("SELECT is_void FROM " + e.table + " WHERE id = ?", {e.id});
            EXPECT_TRUE(header && header->integer("is_void") == 0) << e.table.toStdString() << " " << e.id.toStdString();
        }
        // A running total, not a count per round, since the file only grows. The final check
        // therefore asks for more than one posting per kill on average.
        seen = posted.size();
        db->close();
    }
    // The child got somewhere between the kills.
    EXPECT_GT(seen, kKills);
}

}  // namespace
