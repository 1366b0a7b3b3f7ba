// A disk that fills up in the middle of a document. The file is held to a
// page limit just above its size, then the limit is raised a page at a time,
// so the posting meets a full disk at every point where it needs one more
// page: until it fits, each attempt is refused with the sentence and leaves
// the database exactly as it was; the one that fits leaves exactly what the
// same posting leaves on a copy of the file with room. So no posting is ever
// reported as posted with other effects than its own, and none that was
// refused leaves anything behind, not even after the file is opened again.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>
#include <QDir>

#include <functional>

namespace {

const QString kFull = QStringLiteral("The disk is full, so this was not saved. Free some space and try again.");

class DiskFull : public ::testing::Test {
protected:
    PostingUnit u;
    UnitBuilder& b = *u.b;
    const QString date = QStringLiteral("2025-01-06");
    const QString godam = b.godam();
    const QString bilal = b.customer(QStringLiteral("Bilal"));
    const QString mills = b.supplier(QStringLiteral("Mills"));
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const QString shirt = b.item(QStringLiteral("Shirt"));
    const QString sizeM = b.size(QStringLiteral("M"));
    QStringList variants;

    void SetUp() override {
        for (int i = 0; i < 40; ++i) {
            variants << b.variant(shirt, sizeM, b.color(QStringLiteral("Colour %1").arg(i)));
            u.f->adjustStock({.stock = "ready",
                              .location = godam,
                              .variant = variants.last(),
                              .qty = 50,
                              .value = 5000,
                              .reason = "opening",
                              .date = date});
        }
        u.f->openTill(date, 0);
    }

    AppDb& db() { return *u.db; }
    void limitPages(qint64 pages) { db().intOf(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)); }
    QList<SaleLine> lines(qint64 pieces) {
        QList<SaleLine> out;
        for (const QString& v : variants) out << SaleLine{v, pieces, 1000, 0};
        return out;
    }

    // What the posting leaves on a copy of the database that has room.
    DbSnapshot postedOnACopy(const std::function<QString(Factory&)>& post) {
        const QString path = u.dir.filePath(QStringLiteral("copy.db"));
        QFile::remove(path);
        db().exec(QStringLiteral("VACUUM INTO ?"), {path});
        auto copy = AppDb::open(path);
        copy->setUserId(db().userId());
        Factory f(*copy);
        post(f);
        return snapshot(*copy);
    }

    // Posts with the disk filling at every page the posting needs, then
    // with room; returns the new document's id.
    QString postAsTheDiskFills(const std::function<QString(Factory&)>& post) {
        const DbSnapshot before = snapshot(db());
        const DbSnapshot expected = postedOnACopy(post);
        EXPECT_FALSE(expected == before);
        const qint64 size = db().intOf(QStringLiteral("PRAGMA page_count"));
        int refusals = 0;
        std::optional<QString> id;
        for (qint64 extra = 0; extra <= 400 && !id; ++extra) {
            limitPages(size + extra);
            try {
                id = post(*u.f);
            } catch (const AppError& e) {
                EXPECT_EQ(e.message(), kFull) << "with " << extra << " pages of room";
                ++refusals;
                const DbSnapshot after = snapshot(db());
                EXPECT_TRUE(after == before) << "with " << extra << " pages of room:\n"
                                             << diff(before, after).toStdString();
                EXPECT_EQ(db().txDepth(), 0);
                EXPECT_TRUE(db().isAutocommit());
            }
        }
        limitPages(1'000'000'000);
        EXPECT_TRUE(id) << "never fitted";
        EXPECT_GT(refusals, 2) << "the disk never filled inside the document";
        const DbSnapshot after = snapshot(db());
        EXPECT_TRUE(after == expected) << diff(expected, after).toStdString();
        EXPECT_INVARIANTS(db());
        return id.value_or(QString());
    }
};

TEST_F(DiskFull, EveryPostingFailsWholeAndTheNextOneWorks) {
    const QString sale = postAsTheDiskFills([&](Factory& f) {
        return f.creditSale({.customerId = bilal, .date = date, .lines = lines(2), .locationId = godam});
    });
    EXPECT_EQ(journalOf(db(), sale).first(), "1100 D80000 " + bilal);

    postAsTheDiskFills([&](Factory& f) {
        return f.edit("sales", sale, [&](const std::optional<QString>& docNo) {
            return f.creditSale(
                {.customerId = bilal, .date = date, .docNo = docNo, .lines = lines(3), .locationId = godam});
        });
    });

    postAsTheDiskFills([&](Factory& f) {
        QList<PurchaseLine> ls;
        for (int i = 0; i < 60; ++i) ls << PurchaseLine{cloth, std::nullopt, 1.5 + i, 100 + i};
        return f.purchase({.date = date, .kind = "credit", .lines = ls, .supplierId = mills});
    });

    const QString bill = postAsTheDiskFills([&](Factory& f) {
        return f.posSale({.date = date,
                          .lines = lines(1),
                          .locationId = godam,
                          .pays = {Pay{"cash", 40000}},
                          .tendered = 50000});
    });
    EXPECT_EQ(db().get("sales", bill).integer("change_given"), 10000);

    // Opened again, the file holds the postings and nothing of the refusals,
    // and takes the next one.
    const DbSnapshot last = snapshot(db());
    const QString path = db().path();
    const std::optional<QString> user = db().userId();
    u.f.reset();
    u.b.reset();
    u.db.reset();
    u.db = AppDb::open(path);
    u.f = std::make_unique<Factory>(*u.db);
    EXPECT_TRUE(snapshot(db()) == last) << diff(last, snapshot(db())).toStdString();
    db().setUserId(user);
    const QString receipt =
        u.f->payment({.amount = 500, .date = date, .kind = "customer_receipt", .party = bilal});
    EXPECT_EQ(journalOf(db(), receipt), (QStringList{"1000 D500", "1100 C500 " + bilal}));
}

}  // namespace
