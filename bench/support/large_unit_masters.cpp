// The generator's masters and opening stock.
#include "large_unit_generator.h"

namespace largeunit::detail {

// Writes the master rows through the factory and fills the index-based tables that the rest of the
// generator works from. Ids go into lists in a fixed order, and later code refers to rows by
// position in those lists. Numbers are drawn from masterRng_, apart from the rng_ used by default,
// so adding, removing or moving a draw changes the ones after it, including those in opening(),
// and kVersion must then be raised.
void Generator::masters() {
    std::mt19937_64& r = masterRng_;
    const double s = shape_.scale;
    // Needed beyond the first transaction: the item loop uses it to find where the threads start
    // in materials_.
    const int linings = scaled(20, s, 1);
    db_.tx([&] {
        godam_ = db_.godamId();
        for (int pc = 0; pc < 3; ++pc)
            outlets_ << f_.saveMaster(QStringLiteral("locations"),
                                      Row{{"name", outletName(pc)}, {"kind", QStringLiteral("outlet")}});
        // sizes_ and colors_ keep the order of kSizes and kColors, so a position stands for the
        // same size or color in both lists.
        for (int i = 0; i < kSizes.size(); ++i)
            sizes_ << f_.saveMaster(QStringLiteral("sizes"), Row{{"name", kSizes[i]}, {"sort_order", i + 1}});
        for (const QString& c : kColors) colors_ << f_.saveMaster(QStringLiteral("colors"), Row{{"name", c}});
        for (int i = 1; i <= 20; ++i)
            categories_ << f_.saveMaster(QStringLiteral("categories"),
                                        Row{{"name", QStringLiteral("Category %1").arg(i, 2, 10, QChar('0'))}});
        for (int i = 1; i <= 20; ++i)
            machines_ << f_.saveMaster(QStringLiteral("machines"),
                                       Row{{"name", QStringLiteral("Machine %1").arg(i, 2, 10, QChar('0'))}});
        for (int i = 1; i <= 10; ++i)
            expenseHeads_ << f_.saveMaster(QStringLiteral("expense_heads"),
                                           Row{{"name", QStringLiteral("Expense %1").arg(i, 2, 10, QChar('0'))}});

        const int suppliers = scaled(100, s, 3);
        for (int i = 1; i <= suppliers; ++i)
            suppliers_ << f_.saveMaster(QStringLiteral("suppliers"),
                                        Row{{"name", QStringLiteral("Supplier %1").arg(i, 3, 10, QChar('0'))},
                                            {"phone", QStringLiteral("0300%1").arg(1000000 + i)}});
        const int customers = scaled(300, s, 5);
        for (int i = 1; i <= customers; ++i)
            customers_ << f_.saveMaster(QStringLiteral("customers"),
                                        Row{{"name", customerName(i)},
                                            {"phone", QStringLiteral("0321%1").arg(1000000 + i)}});
        // Returns the position in staff_, not the id; cutters_, stitchers_ and employees_ hold
        // such positions.
        auto staff = [&](const QString& name, const QString& kind, const QString& work, qint64 salary) {
            Staff st;
            st.id = f_.saveMaster(QStringLiteral("staff"),
                                  Row{{"name", name}, {"kind", kind}, {"work", work},
                                      {"pay_cycle", kind == QLatin1String("worker") ? "weekly" : "monthly"},
                                      {"monthly_salary", salary}});
            st.salary = salary;
            staff_ << st;
            return int(staff_.size() - 1);
        };
        for (int i = 1; i <= scaled(10, s, 2); ++i)
            cutters_ << staff(QStringLiteral("Cutter %1").arg(i, 3, 10, QChar('0')), "worker", "cutting", 0);
        for (int i = 1; i <= scaled(60, s, 4); ++i)
            stitchers_ << staff(QStringLiteral("Stitcher %1").arg(i, 3, 10, QChar('0')), "worker", "stitching", 0);
        // The returned position is dropped: helpers count among the parties but are in none of the
        // picking lists.
        for (int i = 1; i <= scaled(10, s, 1); ++i)
            staff(QStringLiteral("Helper %1").arg(i, 3, 10, QChar('0')), "worker", "other", 0);
        for (int i = 1; i <= scaled(20, s, 1); ++i)
            employees_ << staff(QStringLiteral("Employee %1").arg(i, 3, 10, QChar('0')), "employee", "other",
                                pick(25000, 90000, r) * 100);
        workers_ = cutters_ + stitchers_;
        // At scale 1.0 this is 100 suppliers, 300 customers and 100 staff, the 500 parties of
        // Shape.
        counts_.parties = suppliers + customers + staff_.size();
        receivable_.fill(0, customers);
        payable_.fill(0, suppliers);
        // Variant -1 is no valid position and marks a customer without a sale so far.
        lastSale_.fill({-1, 0}, customers);

        // Appends one material, with lot in thousandths of its unit and rate in paisa. The minimum
        // quantity is a quarter of the lot in whole units: 300000 gives 75, and 70000 gives 17
        // because the division drops the fraction. Suppliers must exist already, as one is drawn
        // here.
        auto material = [&](const QString& name, const QString& uom, bool hasColor, qint64 lot, qint64 rate) {
            Material m;
            m.id = f_.saveMaster(QStringLiteral("materials"),
                                 Row{{"name", name}, {"uom", uom}, {"has_color", hasColor ? 1 : 0},
                                     {"min_qty", double(lot / 4000)}});
            m.hasColor = hasColor;
            m.supplier = pick(0, int(suppliers_.size()) - 1, r);
            m.lotMilli = lot;
            m.rate = rate;
            materials_ << m;
        };
        // The order of the three loops fixes the layout of materials_: cloths first, then linings,
        // then five threads. At scale 1.0 these are positions 0 to 119, 120 to 139 and 140 to 144.
        // The recipes below and opening() compute positions from it.
        cloths_ = scaled(120, s, 3);
        for (int i = 1; i <= cloths_; ++i)
            material(materialName(i), "meter", false, pick(3, 6, r) * 100000, pick(250, 900, r) * 100);
        for (int i = 1; i <= linings; ++i)
            material(QStringLiteral("Lining %1").arg(i, 3, 10, QChar('0')), "meter", true, pick(6, 12, r) * 10000,
                     pick(120, 300, r) * 100);
        for (int i = 1; i <= 5; ++i)
            material(QStringLiteral("Thread %1").arg(i), "cone", false, 100000, pick(150, 400, r) * 100);
    });

    const int items = scaled(2000, s, 4);
    // Fifty items share a transaction, so 2,000 items take 40; the inner limit cuts the last batch
    // short when the count is no multiple of 50.
    for (int i = 0; i < items; i += 50) {
        db_.tx([&] {
            for (int k = i; k < std::min(items, i + 50); ++k) {
                Item it;
                it.retail = pick(8, 50, r) * 10000;
                // Retail is a multiple of 10000 paisa, so three quarters of it is exact: 100000
                // gives 75000.
                it.wholesale = it.retail * 3 / 4;
                it.cutRate = pick(15, 40, r) * 100;
                it.stitchRate = pick(60, 150, r) * 100;
                it.id = f_.saveMaster(QStringLiteral("items"),
                                      Row{{"name", QStringLiteral("Item %1").arg(k + 1, 4, 10, QChar('0'))},
                                          {"category_id", categories_[k % categories_.size()]},
                                          {"segment", kSegments[k % kSegments.size()]},
                                          {"cutting_rate", it.cutRate},
                                          {"stitching_rate", it.stitchRate},
                                          {"wholesale_price", it.wholesale},
                                          {"retail_price", it.retail}});
                // The first size is at most position 3, which leaves room for five sizes in a row
                // up to position 7, the last one.
                const int firstSize = pick(0, int(kSizes.size()) - 5, r);
                const int firstColor = pick(0, int(kColors.size()) - 1, r);
                QList<ColorSize> wanted;
                // Five sizes by four colors make 20 variants per item, hence 40,000 for 2,000
                // items. Stepping by 7 through 30 colors gives four different ones, wrapping at
                // the end: 25 leads to 25, 2, 9 and 16.
                for (int sz = firstSize; sz < firstSize + 5; ++sz)
                    for (int c = 0; c < 4; ++c)
                        wanted << ColorSize{colors_[(firstColor + c * 7) % colors_.size()], sizes_[sz]};
                f_.setVariants(it.id, wanted);
                // The variant ids are read back from the database, and their size and color ids
                // are turned into positions in sizes_ and colors_.
                const Rows made = db_.query(QStringLiteral("SELECT id, size_id, color_id FROM variants "
                                                           "WHERE item_id = ? ORDER BY rowid"),
                                            {it.id});
                for (const Row& v : made) {
                    Variant var{v.text("id"), k, int(sizes_.indexOf(v.text("size_id"))),
                                int(colors_.indexOf(v.text("color_id")))};
                    // The size before the append is the position the variant is about to get, so
                    // this line must stay ahead of the next.
                    it.variants << int(variants_.size());
                    variants_ << var;
                }
                it.largestSize = firstSize + 4;
                it.cloth = pick(0, cloths_ - 1, r);
                it.clothMilli = pick(22, 48, r) * 50;
                // The first row has no size; the second names the largest size and adds 250
                // thousandths. With clothMilli 1100 they hold 1.1 and 1.35 meters.
                Rows recipe{Row{{"material_id", materials_[it.cloth].id}, {"qty_per_pc", it.clothMilli / 1000.0},
                                {"stage", "cutting"}, {"size_id", QVariant()}, {"color_id", QVariant()}},
                            Row{{"material_id", materials_[it.cloth].id},
                                {"qty_per_pc", (it.clothMilli + 250) / 1000.0}, {"stage", "cutting"},
                                {"size_id", sizes_[it.largestSize]}, {"color_id", QVariant()}}};
                // Three items in ten get a lining; the others keep -1. The offset cloths_ skips
                // the cloths in materials_.
                if (pick(0, 9, r) < 3) {
                    it.lining = cloths_ + pick(0, linings - 1, r);
                    recipe << Row{{"material_id", materials_[it.lining].id}, {"qty_per_pc", 0.4},
                                  {"stage", "cutting"}, {"size_id", QVariant()}, {"color_id", QVariant()}};
                }
                if (pick(0, 1, r) == 0) {
                    // Threads come after the cloths and linings, so both counts are added.
                    it.thread = cloths_ + linings + pick(0, 4, r);
                    recipe << Row{{"material_id", materials_[it.thread].id}, {"qty_per_pc", 0.05},
                                  {"stage", "stitching"}, {"size_id", QVariant()}, {"color_id", QVariant()}};
                }
                f_.saveRecipe(it.id, recipe);
                // Items are appended in the order of k, which keeps Variant::item a valid position
                // in items_.
                items_ << it;
            }
        });
    }
    counts_.variants = variants_.size();
    // Shelves have a fixed number of slots and are indexed by variant position, so they can only
    // be made once all variants exist.
    godamShelf_ = Shelf(int(variants_.size()));
    outletShelves_.fill(Shelf(int(variants_.size())), 3);
}

// Posts the starting capital and stock, and repeats each stock posting in the generator's own
// tallies. It needs the lists and shelves that masters() fills.
void Generator::opening(const QString& date) {
    std::mt19937_64& r = masterRng_;
    f_.payment(Factory::PaymentArgs{.amount = 5000000000, .date = date, .bank = true, .kind = "owner_capital"});
    bank_ += 5000000000;
    // Posted without the bank flag, so bank_ is left alone.
    f_.payment(Factory::PaymentArgs{.amount = 50000000, .date = date, .kind = "owner_capital"});
    // Only cloths get opening stock; linings and threads start with none.
    for (int m = 0; m < cloths_; ++m) {
        const Material& mat = materials_[m];
        const qint64 milli = mat.lotMilli;
        // Cloth lots are whole hundreds of meters, so dividing by 1000 loses nothing: 300000 at
        // 25000 paisa is 300 meters worth 7500000.
        f_.adjustStock(AdjustArgs{.stock = "material", .location = godam_, .material = mat.id,
                                  .qty = double(milli / 1000), .value = milli / 1000 * mat.rate,
                                  .reason = "opening", .date = date});
        // Color -1 means stock kept without color and takes slot 0 of the material's 64; colors 0
        // to 29 take slots 1 to 30.
        materialMilli_[bucket(m, -1)] += milli;
    }
    // Ready pieces at the godam and at each counter.
    auto stockUp = [&](const QString& location, Shelf& shelf, int variants, int pieces) {
        // The same variant can be drawn more than once; its pieces then add up on the shelf, so
        // fewer different variants than draws may be in stock.
        for (int i = 0; i < variants; ++i) {
            const int v = pick(0, int(variants_.size()) - 1, r);
            const Item& it = items_[variants_[v].item];
            // Valued at six tenths of wholesale, multiplying before dividing: ten pieces at 75000
            // paisa come to 450000.
            f_.adjustStock(AdjustArgs{.stock = "ready", .location = location, .variant = variants_[v].id,
                                      .qty = double(pieces), .value = pieces * it.wholesale * 6 / 10,
                                      .reason = "opening", .date = date});
            shelf.add(v, pieces);
        }
    };
    // At scale 1.0 the godam and each counter get 1,500 draws, of ten and six pieces; a small
    // scale still makes ten draws.
    stockUp(godam_, godamShelf_, scaled(1500, shape_.scale, 10), 10);
    for (int pc = 0; pc < 3; ++pc) stockUp(outlets_[pc], outletShelves_[pc], scaled(1500, shape_.scale, 10), 6);
}

}  // namespace largeunit::detail
