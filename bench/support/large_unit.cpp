/*
 * Builds a database of made-up trade for a unit of a given length and keeps it on disk for the
 * benchmarks. The generator plays the days in order, office work on the first PC and then a
 * counter on each of three, and posts every document through the factory. Beside the postings it
 * keeps its own tallies of stock, debts, wages and bank money, which the later steps read to
 * choose amounts, so each posting must be matched in them. ensure() generates a file once, and
 * workingCopy() hands out a copy that a benchmark may change.
 */
#include "large_unit.h"
#include "large_unit_generator.h"

#include "data/app_db.h"
#include "data/auth.h"
#include "data/clock.h"
#include "data/factory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace largeunit {

namespace detail {


// One database plays all three PCs: their number counters and device id are swapped in
// local_settings, so documents are posted as if from the chosen PC. Call it before posting
// anything for a PC; calling it for the current one does nothing.
void Generator::usePc(int pc) {
    if (pc == currentPc_) return;
    // This PC's counters go aside; the other PC's come back.
    QHash<QString, QString>& mine = pcSettings_[currentPc_];
    mine.clear();
    for (const Row& r : db_.query(QStringLiteral("SELECT key, value FROM local_settings "
                                                 "WHERE key LIKE 'seq\\_%' ESCAPE '\\' OR key = 'device_id'")))
        mine.insert(r.text(QStringLiteral("key")), r.text(QStringLiteral("value")));
    // All of this PC's keys are removed before the other's are written. A counter the other PC has
    // not started yet would otherwise stay behind and carry on from this PC's number.
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) db_.removeSetting(it.key());
    const QHash<QString, QString>& theirs = pcSettings_[pc];
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) db_.setSetting(it.key(), it.value());
    // PC 0 is A, 1 is B and 2 is C, the same letters outletName() gives the shops.
    db_.setSetting(QStringLiteral("device_code"), QString(QChar('A' + pc)));
    currentPc_ = pc;
}

// Makes sure the stock covers the need before a production document uses it. Needs are keyed by
// bucket, which is the material's index times 64 plus the colour's index plus one: material 3
// without colour is 192, with colour 0 it is 193. Quantities are in thousandths of the material's
// unit.
void Generator::buyFor(const QString& date, const QHash<int, qint64>& need) {
    // Lines per supplier: every bucket that would fall short, topped up with
    // that supplier's other plain materials that run low.
    QMap<int, QList<QPair<int, qint64>>> bySupplier;  // supplier -> (bucket, milli)
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        const qint64 have = materialMilli_.value(it.key());
        // A bucket counts as short unless a whole unit would be left after the use.
        if (have >= it.value() + 1000) continue;
        const Material& m = materials_[it.key() / 64];
        // At least a lot, or the shortage and half a lot more, rounded up to whole units because
        // the purchase line below takes only those. With a lot of 50000, a need of 62500 and 20000
        // in stock, 42500 + 25000 = 67500 becomes 68000.
        const qint64 want = std::max(m.lotMilli, it.value() - have + m.lotMilli / 2);
        bySupplier[m.supplier] << qMakePair(it.key(), (want + 999) / 1000 * 1000);
    }
    for (auto s = bySupplier.begin(); s != bySupplier.end(); ++s) {
        for (int m = 0; m < materials_.size(); ++m) {
            if (materials_[m].hasColor || materials_[m].supplier != s.key() || need.contains(bucket(m, -1)))
                continue;
            // Low means under a third of a lot. The limit of six stops only these extra lines;
            // buckets that are needed are bought however many there are.
            if (materialMilli_.value(bucket(m, -1)) < materials_[m].lotMilli / 3 && s->size() < 6)
                *s << qMakePair(bucket(m, -1), materials_[m].lotMilli);
        }
        PurchaseArgs a;
        a.date = date;
        a.kind = chance(0.15) ? "cash" : "credit";
        a.supplierId = suppliers_[s.key()];
        a.bill = QStringLiteral("B-%1").arg(pick(10000, 99999));
        qint64 total = 0;
        for (const auto& [b, milli] : *s) {
            const Material& m = materials_[b / 64];
            const int color = b % 64 - 1;
            a.lines << PurchaseLine{m.id, color >= 0 ? std::optional<QString>(colors_[color]) : std::nullopt,
                                    double(milli / 1000), m.rate};
            total += milli / 1000 * m.rate;
            materialMilli_[b] += milli;
        }
        f_.purchase(a);
        ++counts_.purchases;
        if (a.kind == QLatin1String("credit")) payable_[s.key()] += total;
        // About three in a hundred credit purchases are followed by a return.
        if (a.kind == QLatin1String("credit") && chance(0.03)) {
            // Part of the first line goes back to the supplier.
            const auto [b, milli] = s->first();
            // A twentieth of the line in whole units, but at least one: 68 units bought send 3
            // back, 12 send 1.
            const qint64 back = std::max<qint64>(1, milli / 1000 / 20);
            // The return starts as a copy of the purchase, so it keeps the date, the supplier and
            // the first line's rate; only the kind, the bill number and the quantity change.
            PurchaseArgs ret = a;
            ret.kind = "return";
            ret.bill.reset();
            ret.lines = {a.lines.first()};
            ret.lines.first().qty = double(back);
            f_.purchase(ret);
            ++counts_.purchases;
            materialMilli_[b] -= back * 1000;
            payable_[s.key()] -= back * ret.lines.first().rate;
        }
    }
}

// Cuts five different variants of one item, 25 to 50 pieces each, so an item must have at least
// five variants. Material is bought first, the document posted next, and the tallies lowered last
// by the same need that was bought for. The pieces then wait in the queue for stitch().
void Generator::cut(const QString& date) {
    const Item& it = items_[pick(0, int(items_.size()) - 1)];
    QVector<int> vs = it.variants;
    std::shuffle(vs.begin(), vs.end(), rng_);
    QList<QPair<int, qint64>> lines;
    QHash<int, qint64> need;
    qint64 pieces = 0;
    for (int k = 0; k < 5; ++k) {
        const int v = vs[k];
        const qint64 qty = pick(25, 50);
        lines << qMakePair(v, qty);
        pieces += qty;
        // Cloth is taken from the bucket without colour, and the largest size needs 250 more a
        // piece. At 2000 a piece, 30 pieces of it need 67500 and 30 of another size 60000.
        need[bucket(it.cloth, -1)] += (variants_[v].size == it.largestSize ? it.clothMilli + 250 : it.clothMilli) * qty;
        // Lining is taken in the variant's own colour; an index below zero means the item has
        // none.
        if (it.lining >= 0) need[bucket(it.lining, variants_[v].color)] += 400 * qty;
    }
    buyFor(date, need);
    ProductionArgs a;
    a.date = date;
    const int cutter = cutters_[pick(0, int(cutters_.size()) - 1)];
    a.staffId = staff_[cutter].id;
    a.machineId = machines_[pick(0, int(machines_.size()) - 1)];
    for (const auto& [v, qty] : lines)
        a.lines << WorkLine{.bundles = qty / 10, .variantId = variants_[v].id, .qty = qty, .pcsPerBundle = 10};
    f_.cutting(a);
    ++counts_.production;
    for (auto n = need.cbegin(); n != need.cend(); ++n) materialMilli_[n.key()] -= n.value();
    staff_[cutter].wagesDue += it.cutRate * pieces;
    cutQueue_ << lines;
}

// Stitches the lines of one earlier cutting. The first line's item serves for all of them, since
// cut() puts variants of a single item in a cutting.
void Generator::stitch(const QString& date, const QList<QPair<int, qint64>>& lines) {
    const Item& it = items_[variants_[lines.first().first].item];
    QHash<int, qint64> need;
    qint64 pieces = 0;
    for (const auto& [v, qty] : lines) {
        pieces += qty;
        if (it.thread >= 0) need[bucket(it.thread, -1)] += 50 * qty;
    }
    // An item without thread needs nothing bought here.
    if (!need.isEmpty()) buyFor(date, need);
    ProductionArgs a;
    a.date = date;
    const int stitcher = stitchers_[pick(0, int(stitchers_.size()) - 1)];
    a.staffId = staff_[stitcher].id;
    for (const auto& [v, qty] : lines) a.lines << WorkLine{.variantId = variants_[v].id, .qty = qty};
    f_.stitching(a);
    ++counts_.production;
    for (auto n = need.cbegin(); n != need.cend(); ++n) materialMilli_[n.key()] -= n.value();
    staff_[stitcher].wagesDue += it.stitchRate * pieces;
    for (const auto& [v, qty] : lines) {
        // The pieces can be sold from the godam at once, and are also noted as fresh for the next
        // office day to send to the counters.
        godamShelf_.add(v, qty);
        fresh_ << qMakePair(v, qty);
    }
}

// Sells two to five variants to a random customer from the godam's shelf, and now and then takes a
// few pieces back. Quantities are held to what the shelf has, so stock does not go below zero.
void Generator::creditSale(const QString& date) {
    if (godamShelf_.empty()) return;
    const int c = pick(0, int(customers_.size()) - 1);
    Factory::CreditSaleArgs a;
    a.customerId = customers_[c];
    a.date = date;
    a.locationId = godam_;
    QList<int> used;
    qint64 sold = 0;
    const int n = pick(2, 5);
    // Picks that repeat a variant are dropped, so the tries are limited: a shelf with fewer
    // variants than wanted would otherwise keep the loop going for ever.
    for (int tries = 0; tries < n * 3 && used.size() < n; ++tries) {
        const int v = godamShelf_.at(pick(0, godamShelf_.size() - 1));
        if (used.contains(v)) continue;
        used << v;
        const qint64 qty = std::min<qint64>(godamShelf_.qty(v), pick(2, 12));
        const qint64 rate = items_[variants_[v].item].wholesale;
        // A twentieth of the rate, cut down to a multiple of 100: a rate of 45000 gives 2250, so
        // 2200.
        const qint64 disc = chance(0.2) ? rate / 20 / 100 * 100 : 0;
        a.lines << SaleLine{variants_[v].id, qty, rate, disc};
        sold += qty * (rate - disc);
    }
    if (chance(0.1)) a.discount = sold / 50 / 100 * 100;
    f_.creditSale(a);
    ++counts_.creditSales;
    // The n-th entry of used belongs to the n-th line, so nothing may be put into one list without
    // the other.
    for (int i = 0; i < used.size(); ++i) godamShelf_.add(used[i], -a.lines[i].qty);
    receivable_[c] += sold - a.discount;
    // Kept so that a later return is of something this customer did buy.
    lastSale_[c] = qMakePair(used.first(), a.lines.first().qty);

    if (chance(0.03)) {
        const int back = pick(0, int(customers_.size()) - 1);
        const auto [v, qty] = lastSale_[back];
        // A variant below zero marks a customer who has bought nothing yet.
        if (v < 0) return;
        const qint64 rate = items_[variants_[v].item].wholesale;
        const qint64 pieces = std::min<qint64>(qty, pick(1, 2));
        Factory::CreditSaleArgs ret;
        ret.customerId = customers_[back];
        ret.date = date;
        ret.isReturn = true;
        ret.locationId = godam_;
        ret.lines = {SaleLine{variants_[v].id, pieces, rate, 0}};
        f_.creditSale(ret);
        ++counts_.creditSales;
        godamShelf_.add(v, pieces);
        // This may take the balance below zero when the customer has already paid; officeDay()
        // asks no receipt of such a customer until new sales bring it up again.
        receivable_[back] -= pieces * rate;
    }
}

// Posts one counter bill: the lines, perhaps a returned piece or a discount, then the payment that
// fits the net amount. The shelf and the bank tally follow after posting.
void Generator::posBill(const QString& date, int location) {
    Shelf& shelf = outletShelves_[location];
    if (shelf.empty()) return;
    const int roll = pick(0, 99);
    // Of a hundred bills, about 35 have one line, 35 two, 20 three and 10 four or five.
    const int n = roll < 35 ? 1 : roll < 70 ? 2 : roll < 90 ? 3 : pick(4, 5);
    Factory::PosSaleArgs a;
    a.date = date;
    a.locationId = outlets_[location];
    QList<int> used;
    qint64 sold = 0, returned = 0;
    for (int tries = 0; tries < n * 3 && used.size() < n; ++tries) {
        const int v = shelf.at(pick(0, shelf.size() - 1));
        if (used.contains(v)) continue;
        used << v;
        const qint64 qty = std::min<qint64>(shelf.qty(v), chance(0.85) ? 1 : 2);
        const qint64 rate = items_[variants_[v].item].retail;
        const qint64 disc = chance(0.08) ? rate / 10 / 100 * 100 : 0;
        a.lines << SaleLine{variants_[v].id, qty, rate, disc};
        sold += qty * (rate - disc);
    }
    int back = -1;
    if (chance(0.01)) {
        back = pick(0, int(variants_.size()) - 1);
        const qint64 rate = items_[variants_[back].item].retail;
        // The returned piece goes in after the sold ones, so the first lines still match the
        // entries of used below. Its variant is drawn from all of them, not only from this shelf.
        a.lines << SaleLine{variants_[back].id, -1, rate, 0};
        returned = rate;
    } else if (chance(0.03)) {
        a.discount = sold / 20 / 100 * 100;
    }
    if (chance(0.05)) {
        a.customerName = QStringLiteral("Walk-in %1").arg(pick(1, 9999));
        a.customerPhone = QStringLiteral("0333%1").arg(pick(1000000, 9999999));
    }
    const qint64 net = sold - returned - a.discount;
    // A net of zero gets no payment at all. When the returned piece is worth more than the sale,
    // the difference is a negative cash payment.
    if (net > 0) {
        const int how = pick(0, 99);
        if (how < 80) {
            a.pays = {Pay{"cash", net, std::nullopt}};
            // The customer hands over the next multiple of 10000: for 123400 that is 130000, and
            // an exact 120000 stays as it is.
            if (chance(0.7)) a.tendered = (net + 9999) / 10000 * 10000;
        } else if (how < 95) {
            a.pays = {Pay{"card", net, QStringLiteral("TXN%1").arg(pick(100000, 999999))}};
        } else {
            // Cash takes what the halving leaves, so the two parts always add up to the net: 12345
            // is 6172 by card and 6173 in cash.
            const qint64 card = net / 2;
            a.pays = {Pay{"card", card, QStringLiteral("TXN%1").arg(pick(100000, 999999))},
                      Pay{"cash", net - card, std::nullopt}};
        }
    } else if (net < 0) {
        a.pays = {Pay{"cash", net, std::nullopt}};
    }
    const QString id = f_.posSale(a);
    // Only card money reaches the bank; cash stays in the till and shows in the shift's expected
    // cash.
    for (const Pay& p : a.pays)
        if (p.method == QLatin1String("card")) bank_ += p.amount;
    ++counts_.posBills;
    for (int i = 0; i < used.size(); ++i) shelf.add(used[i], -a.lines[i].qty);
    if (back >= 0) shelf.add(back, 1);
    // Only bills without a returned piece are voided, so undoing one means taking its card money
    // off the bank and putting the sold pieces back.
    if (back < 0 && chance(0.003)) {
        f_.voidDoc(QStringLiteral("sales"), id);
        for (const Pay& p : a.pays)
            if (p.method == QLatin1String("card")) bank_ -= p.amount;
        for (int i = 0; i < used.size(); ++i) shelf.add(used[i], a.lines[i].qty);
    }
}

// One counter's day from opening the till to closing it. The PC must be switched first, as the
// shift and the document numbers belong to it.
void Generator::counterDay(const QString& date, int pc) {
    usePc(pc);
    f_.openTill(date, 500000);
    // 300,000 bills over 1826 days and three counters come to about 54.8 a day for each.
    const int bills = count(300000.0 / 1826 / 3);
    for (int i = 0; i < bills; ++i) posBill(date, pc);  // each PC sells at its own counter
    const OptRow shift = f_.currentShift();
    // Read after the last bill, so that it covers the whole day's cash.
    const qint64 expected = f_.expectedCash(*shift);
    qint64 counted = expected;
    // Five closings in a hundred are short by 100 to 2000 and two are over by 100 to 500; the
    // others agree, and only those that differ carry a reason.
    const int roll = pick(0, 99);
    if (roll < 5) counted -= pick(1, 20) * 100;
    else if (roll < 7) counted += pick(1, 5) * 100;
    f_.closeTill(date, counted, counted == expected ? std::nullopt : std::optional<QString>("Counted at close"));
}

// The office's day, on PC 0. The order matters: yesterday's pieces leave before today's stitching
// adds new ones, and stitching runs before cutting, so a cutting is stitched on a later day at the
// earliest.
void Generator::officeDay(const QDate& day, int index) {
    usePc(0);
    const QString date = iso(day);
    auto pay = [&](const QString& kind, qint64 amount, const std::optional<QString>& party, bool bank,
                   qint64 deducted = 0) {
        // Money goes out of the bank only while the bank has it.
        const bool in = kind == QLatin1String("customer_receipt") || kind == QLatin1String("owner_capital");
        // A payment meant for the bank is made in cash instead when the bank tally is too low, so
        // the tally does not go below zero here.
        if (bank && !in && bank_ < amount) bank = false;
        if (bank) bank_ += in ? amount : -amount;
        Factory::PaymentArgs a;
        a.advanceDeducted = deducted;
        a.amount = amount;
        a.date = date;
        a.bank = bank;
        a.kind = kind;
        a.party = party;
        f_.payment(a);
        ++counts_.payments;
    };

    // Yesterday's stitched pieces go out to the three counters.
    for (int o = 0; o < 3; ++o) {
        TransferArgs t;
        t.from = godam_;
        t.to = outlets_[o];
        t.date = date;
        QList<int> vs;
        for (const auto& [v, qty] : freshYesterday_) {
            // A quarter goes to each counter and the rest stays for credit sales: of 40 pieces, 10
            // go to each of three and 10 remain.
            const qint64 share = std::min(qty / 4, godamShelf_.qty(v));
            // A variant stitched twice yesterday is sent once; vs and the transfer's pieces must
            // stay in step for the tallies below.
            if (share < 1 || vs.contains(v)) continue;
            t.pieces << qMakePair(variants_[v].id, share);
            vs << v;
        }
        if (t.pieces.isEmpty()) continue;
        f_.transfer(t);
        ++counts_.transfers;
        for (int i = 0; i < vs.size(); ++i) {
            godamShelf_.add(vs[i], -t.pieces[i].second);
            outletShelves_[o].add(vs[i], t.pieces[i].second);
        }
    }
    freshYesterday_ = fresh_;
    fresh_.clear();

    // Stitching of earlier cuttings, then today's cuttings.
    // About 7,000 cuttings and as many stitchings in five years; the
    // purchases they call for come to some 6,000 more.
    const double production = 14000.0 / 1826;
    const int stitches = std::min<int>(int(cutQueue_.size()), count(production * 0.5));
    for (int i = 0; i < stitches; ++i) stitch(date, cutQueue_.takeFirst());
    const int cuts = count(production * 0.5);
    for (int i = 0; i < cuts; ++i) cut(date);

    const int sales = count(8);
    for (int i = 0; i < sales; ++i) creditSale(date);

    const int receipts = count(6);
    for (int i = 0; i < receipts; ++i) {
        const int c = pick(0, int(customers_.size()) - 1);
        if (receivable_[c] <= 0) continue;
        const qint64 amount =
            std::max<qint64>(100, receivable_[c] * pick(30, 100) / 100 / 10000 * 10000);
        // The amount above is 30 to 100 percent of the debt, cut down to a multiple of 10000 but
        // at least 100. The cap keeps that minimum from exceeding a small debt: one of 87500 at
        // half pays 40000, one of 60 pays 60.
        pay("customer_receipt", std::min(amount, receivable_[c]), customers_[c], chance(0.3));
        receivable_[c] -= std::min(amount, receivable_[c]);
    }

    if (index % 7 == 3)
        for (int s = 0; s < suppliers_.size(); ++s) {
            if (payable_[s] <= 0) continue;
            // 70 to 100 percent, in steps of 100000: a debt of 1234500 at 80 percent gives 987600,
            // so 900000 is paid.
            const qint64 amount = std::max<qint64>(100, payable_[s] * pick(70, 100) / 100 / 100000 * 100000);
            pay("supplier_payment", amount, suppliers_[s], chance(0.6));
            payable_[s] -= amount;
        }

    if (index % 7 == 6)
        for (int w : workers_) {
            Staff& st = staff_[w];
            if (st.wagesDue <= 0) continue;
            // At most a fifth of the wages goes towards an advance. With 500000 due and 300000
            // advanced, 100000 is held back, 400000 paid, and 200000 is left for later weeks.
            const qint64 deducted = std::min(st.advance, st.wagesDue / 5);
            pay("wages_payment", st.wagesDue - deducted, st.id, false, deducted);
            st.advance -= deducted;
            st.wagesDue = 0;
        }

    const int advances = count(0.8);
    for (int i = 0; i < advances && !workers_.isEmpty(); ++i) {
        Staff& st = staff_[workers_[pick(0, int(workers_.size()) - 1)]];
        const qint64 amount = pick(20, 100) * 10000;
        pay("staff_advance", amount, st.id, false);
        st.advance += amount;
    }

    // Salaries are for the month that ended the day before. The first day is left out because the
    // five-year unit starts on the 1st of a month, with no month behind it.
    if (day.day() == 1 && index > 0)
        for (int e : employees_) {
            Staff& st = staff_[e];
            f_.salary(Factory::SalaryArgs{.amount = st.salary, .date = date,
                                          .month = day.addDays(-1).toString(QStringLiteral("yyyy-MM")),
                                          .staffId = st.id});
            pay("wages_payment", st.salary, st.id, chance(0.5));
        }

    const int expenses = count(1.5);
    for (int i = 0; i < expenses; ++i)
        pay("expense", pick(5, 200) * 10000, expenseHeads_[pick(0, int(expenseHeads_.size()) - 1)], chance(0.2));
    if (day.day() == 15) pay("owner_drawing", 10000000, std::nullopt, true);
}

// The checks of the posting tests, run once over the whole unit: every
// document balanced, no bucket below zero, the stock accounts equal to the
// value of the stock moves.
void checkUnit(AppDb& db) {
    if (db.intOf(QStringLiteral("SELECT COUNT(*) FROM v_unbalanced")) != 0)
        throw std::runtime_error("generator: a document is not balanced");
    if (db.intOf(QStringLiteral("SELECT COUNT(*) FROM v_stock WHERE qty < 0 OR value < 0")) != 0)
        throw std::runtime_error("generator: a stock bucket is below zero");
    const QList<QPair<QString, QString>> accounts{{"material", "1200"}, {"wip", "1210"}, {"ready", "1220"}};
    for (const auto& [stock, account] : accounts) {
        // Voided rows are left out on both sides, so the bills posBill() voids do not disturb the
        // comparison.
        const qint64 moves = db.intOf(QStringLiteral("SELECT SUM(value) FROM stock_moves WHERE stock = ? AND is_void = 0"),
                                      {stock});
        const qint64 journal = db.intOf(QStringLiteral("SELECT SUM(debit) - SUM(credit) FROM journal_lines "
                                                       "WHERE account_code = ? AND is_void = 0"),
                                        {account});
        if (moves != journal)
            throw std::runtime_error(("generator: account " + account + " differs from its stock").toStdString());
    }
}

Counts Generator::run() {
    QElapsedTimer timer;
    timer.start();
    // Both ends count: 31 days run from 31 May to 30 June.
    const QDate first = lastDay().addDays(-(shape_.days - 1));
    setClock(&clock_);
    clock_.setDay(first, 7);
    // SQLite no longer waits for the disk, so a crash could spoil the file. ensure() can bear
    // that, as it starts again from nothing after a broken run.
    db_.execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    // A negative size is in KiB, so this is about 1 GB of page cache.
    db_.execScript(QStringLiteral("PRAGMA cache_size = -1000000"));

    Auth::setIterations(Auth::minVerifyIterations);
    db_.createUnit(QStringLiteral("Velmora Bench Unit"), QStringLiteral("Industrial Area"), std::nullopt);
    Auth auth(db_);
    auth.createFirstAdmin(kAdmin, QStringLiteral("Administrator"), kAdminPassword);
    auth.login(kAdmin, kAdminPassword);
    // The other two PCs get device ids of their own here, since usePc() takes the current one out
    // of the settings when it switches.
    for (int pc = 1; pc < 3; ++pc) pcSettings_[pc].insert(QStringLiteral("device_id"), newId());

    masters();
    std::fprintf(stderr, "  masters: %lld variants in %.1f s\n", qint64(variants_.size()), timer.elapsed() / 1000.0);

    constexpr int kBatchDays = 5;
    // Five days share one transaction, which spares a commit for each document.
    for (int d0 = 0; d0 < shape_.days; d0 += kBatchDays) {
        db_.tx([&] {
            for (int d = d0; d < std::min(shape_.days, d0 + kBatchDays); ++d) {
                const QDate day = first.addDays(d);
                clock_.setDay(day, 9);
                if (d == 0) {
                    usePc(0);
                    opening(iso(day));
                }
                officeDay(day, d);
                for (int pc = 0; pc < 3; ++pc) counterDay(iso(day), pc);
            }
            usePc(0);
            // The PCs push their changes every minute; the outbox stays short.
            db_.exec(QStringLiteral("DELETE FROM sync_outbox"));
        });
        // Every 40th batch, that is after each 200 days.
        if ((d0 / kBatchDays) % 40 == 39)
            std::fprintf(stderr, "  %d of %d days, %lld bills, %.0f s\n", d0 + kBatchDays, shape_.days,
                         counts_.posBills, timer.elapsed() / 1000.0);
    }

    counts_.stockMoves = db_.intOf(QStringLiteral("SELECT COUNT(*) FROM stock_moves"));
    counts_.journalLines = db_.intOf(QStringLiteral("SELECT COUNT(*) FROM journal_lines"));
    checkUnit(db_);
    // Statistics for the planner, as a unit that has been in use has them.
    db_.execScript(QStringLiteral("ANALYZE"));
    // Moves the log's pages into the main file, the only one ensure() renames.
    db_.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The clock is a member of this generator, so it is unset before the generator goes.
    setClock(nullptr);
    counts_.seconds = timer.elapsed() / 1000.0;
    return counts_;
}

}  // namespace detail

using namespace detail;

// 1 July 2021 to 30 June 2026, with one leap day.
Shape fiveYears(double scale) { return Shape{1826, scale}; }
Shape oneMonth(double scale) { return Shape{31, scale}; }

QString Shape::fileName() const {
    // The version is part of the name, so raising it makes ensure() generate a new file instead of
    // taking one made by older rules.
    return QStringLiteral("unit-v%1-%2d-x%3.db").arg(kVersion).arg(days).arg(scale, 0, 'f', 3);
}

// A fixed day, so the unit's dates do not depend on when it is generated.
QDate lastDay() { return QDate(2026, 6, 30); }

QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString benchDir() {
    const QString dir = qEnvironmentVariable("LOOMDESK_BENCH_DIR");
    return dir.isEmpty() ? QStringLiteral("/tmp/loomdesk-bench") : dir;
}

QString customerName(int i) { return QStringLiteral("Customer %1").arg(i, 3, 10, QChar('0')); }
QString materialName(int i) { return QStringLiteral("Cloth %1").arg(i, 3, 10, QChar('0')); }
QString outletName(int pc) { return QStringLiteral("Shop %1").arg(QChar('A' + pc)); }

QString Counts::text() const {
    // Each arg() fills the lowest place still open, so the calls must keep the order of the
    // numbers.
    return QStringLiteral("%1 counter bills, %2 credit sales and returns, %3 purchases, %4 production documents, "
                          "%5 transfers, %6 payments, %7 variants, %8 parties, %9 stock moves, %10 journal lines "
                          "in %11 s")
        .arg(posBills).arg(creditSales).arg(purchases).arg(production).arg(transfers).arg(payments)
        .arg(variants).arg(parties).arg(stockMoves).arg(journalLines).arg(seconds, 0, 'f', 1);
}

Counts generate(const Shape& shape, const QString& path) {
    if (QFile::exists(path)) throw std::runtime_error("generator: the file exists already");
    auto db = AppDb::open(path);
    Generator g(shape, *db);
    const Counts counts = g.run();
    db->close();
    return counts;
}

QString ensure(const Shape& shape) {
    const QString dir = benchDir();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(shape.fileName());
    if (QFile::exists(path)) return path;
    // Written under a temporary name and renamed when complete, so a broken
    // run is never taken for a unit.
    const QString tmp = path + QStringLiteral(".tmp");
    // generate() refuses a file that exists, and a log left by a broken run must not be met by the
    // new database.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(tmp + suffix);
    std::fprintf(stderr, "generating %s\n", qPrintable(path));
    const Counts counts = generate(shape, tmp);
    std::fprintf(stderr, "  %s\n", qPrintable(counts.text()));
    if (!QFile::rename(tmp, path)) throw std::runtime_error("generator: could not rename the new unit");
    return path;
}

QString workDir() {
    const QString dir = qEnvironmentVariable("LOOMDESK_BENCH_WORK");
    return dir.isEmpty() ? QStringLiteral("/tmp/loomdesk-bench-work") : dir;
}

// The copy is used again while its source is unchanged, including what earlier runs wrote to it.
// The prefix keeps several copies of one shape apart.
QString workingCopy(const Shape& shape, const QString& prefix) {
    const QString source = ensure(shape);
    QDir().mkpath(workDir());
    const QString path = QDir(workDir()).filePath(prefix + shape.fileName());
    // The generated file's size and time, kept beside the copy.
    const QFileInfo info(source);
    // The words at the end stand for how the statistics are made; changing them has every copy
    // made afresh.
    const QByteArray stamp =
        QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) +
        " policy-statistics";
    QFile mark(path + QStringLiteral(".source"));
    if (QFile::exists(path) && mark.open(QIODevice::ReadOnly) && mark.readAll() == stamp) return path;
    // It may still be open for reading from the test above, and it is opened again for writing
    // below.
    mark.close();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".tmp")})
        QFile::remove(path + suffix);
    std::fprintf(stderr, "copying %s to %s\n", qPrintable(source), qPrintable(path));
    // Copied under another name first, so a half-written copy never bears the final one.
    if (!QFile::copy(source, path + QStringLiteral(".tmp")) || !QFile::rename(path + QStringLiteral(".tmp"), path))
        throw std::runtime_error("could not copy the unit into the work folder");
    // The generator analysed every row; a shop's file holds the statistics
    // the store's policy gathers, so the copy is given those.
    {
        std::unique_ptr<AppDb> db = AppDb::openCopy(path);
        // SQLite makes this table only when statistics are first gathered, and deleting from a
        // missing table would fail.
        if (db->intOf(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'sqlite_stat1'")) > 0)
            db->execScript(QStringLiteral("DELETE FROM sqlite_stat1"));
        db->gatherStatistics(true);
        db->execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // Written last: when a changed source called for the copy, a run that breaks off before this
    // leaves the old stamp, which does not match, and the next run copies again.
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("could not write the mark");
    mark.write(stamp);
    return path;
}

// Only looks for the file and says how to make it, so a caller can stop instead of starting a long
// generation.
bool fiveYearsGenerated() {
    const QString large = QDir(benchDir()).filePath(fiveYears().fileName());
    if (QFile::exists(large)) return true;
    std::fprintf(stderr, "%s is missing: generate it first (bench_queries)\n", qPrintable(large));
    return false;
}

}  // namespace largeunit
