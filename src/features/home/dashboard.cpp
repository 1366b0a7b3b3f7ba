#include "dashboard.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/format.h"
#include "core/theme.h"
#include "core/widgets/focus_rules.h"
#include "data/kept_out.h"
#include "data/reports.h"
#include "data/schema.h"
#include "features/masters/master_icons.h"
#include "core/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kCardWidth = 230;

QString rs(qint64 paisa) { return "Rs " + money(paisa); }

QFont largeTitle() {
    QFont f = theme::body();
    f.setPointSizeF(f.pointSizeF() * 1.45);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont small() {
    QFont f = theme::body();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    return f;
}

QLabel* plain(const QString& text, const QFont& font, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

void setColor(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
}

// The number of active rows of a master table of the catalogue.
qint64 activeCount(AppDb& db, const QString& key) {
    const Tbl* t = findMaster(key) ? findTable(key) : nullptr;
    if (!t) throw AppError("Unknown form: " + key);
    return db.intOf("SELECT COUNT(*) FROM " + t->name + " WHERE is_active = 1");
}

}  // namespace

QIcon dashboardIcon(const QColor& color) {
    QPixmap pm(48, 48);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.drawRoundedRect(QRectF(3.5, 3.5, 7, 9), 1.5, 1.5);
    p.drawRoundedRect(QRectF(13.5, 3.5, 7, 5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(3.5, 15.5, 7, 5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(13.5, 11.5, 7, 9), 1.5, 1.5);
    p.end();
    return QIcon(pm);
}

DashboardView readDashboard(App& app) {
    DashboardView v;
    const OptRow user = app.user();
    v.welcome = "Welcome, " + (user ? user->text(QStringLiteral("full_name")) : QString());
    v.keptOut = keptOutNotice(keptOutDocuments(app.db()));

    if (app.can(QStringLiteral("REPORTS"), QStringLiteral("view"))) {
        const QString day = today();
        const Row f = app.reports().daybook(day);
        auto F = [&f](const char* key) { return f.integer(QString::fromLatin1(key)); };
        v.figures = true;
        v.todayHeading = "Today, " + showDate(day);
        v.tiles = {
            {"Cutting", QString::number(F("cutting_pcs")) + " pcs", "Wages " + rs(F("cutting_wages")),
             "cutting"},
            {"Stitching", QString::number(F("stitching_pcs")) + " pcs",
             "Wages " + rs(F("stitching_wages")), "stitching"},
            {"Material Purchase", rs(F("purchase_credit") + F("purchase_cash")),
             "Cash " + rs(F("purchase_cash")), "purchases"},
            {"Paid to Workers", rs(F("wages_paid") + F("advance_paid")), "Advance " + rs(F("advance_paid")),
             "worker_payments"},
            {"POS Sale", rs(F("pos_sale")), "Cash counter bills", "pos_sales"},
            {"Credit Sale", rs(F("credit_sale")), "Returns " + rs(F("sale_return")), "sales"},
            {"Recovery", rs(F("recovery")), "Received from customers", "recoveries"},
            {"Expenses", rs(F("expenses")), "Supplier payments " + rs(F("supplier_payment")), "expenses"},
            {"Cash in Hand", rs(F("cash_closing")),
             "In " + rs(F("cash_in")) + QString::fromUtf8("  \u2022  Out ") + rs(F("cash_out")), "owner_cash"},
        };
    }

    if (app.can(QStringLiteral("DEFINES"), QStringLiteral("view"))) {
        AppDb& db = app.db();
        const qint64 withoutRecipe = db.intOf(
            "SELECT COUNT(*) FROM items i WHERE i.is_active = 1 AND NOT EXISTS "
            "(SELECT 1 FROM recipe_lines r WHERE r.item_id = i.id AND r.is_active = 1)");
        int started = 0;
        for (const QString& key : checklistKeys()) {
            const MasterDef& d = masterDef(key);
            ChecklistCard c{d.key, d.title, d.icon, {}, false, activeCount(db, d.key)};
            if (c.count > 0) ++started;
            if (d.key == QLatin1String("items") && withoutRecipe > 0) {
                c.line = QString::number(withoutRecipe) + " without recipe";
                c.warning = true;
            } else {
                c.line = c.count != 0 ? QStringLiteral("Defined") : QStringLiteral("Not started");
            }
            v.cards << c;
        }
        const int total = int(checklistKeys().size());
        v.checklist = !(started == total && withoutRecipe == 0);
        v.checklistLine = started == total ? QStringLiteral("Some items have no recipe yet.")
                                           : QString::number(started) + " of " + QString::number(total) +
                                                 " lists started. Fill them in this order.";
        if (!v.checklist) v.cards.clear();
    }
    return v;
}

// --- card ---------------------------------------------------------------------

DashboardCard::DashboardCard(QWidget* parent) : QFrame(parent) {
    theme::setKind(this, "card");
    setFixedWidth(kCardWidth);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    markPressable(this);
}

void DashboardCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void DashboardCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

// --- page ---------------------------------------------------------------------

DashboardPage::DashboardPage(App& app, std::function<void(const QString&)> onOpen, QWidget* parent)
    : QWidget(parent), app_(app), onOpen_(std::move(onOpen)) {
    setObjectName("dashboard");
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

void DashboardPage::reload() {
    follower_->reloaded();
    view_ = readDashboard(app_);
    if (content_) {
        outer_->removeWidget(content_);
        content_->deleteLater();
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("dashboard.scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);

    col->addWidget(plain(view_.welcome, theme::headlineSmall(), body, "dashboard.welcome"));
    col->addSpacing(16);
    if (!view_.keptOut.isEmpty()) {
        QLabel* keptOut = plain(view_.keptOut, theme::body(), body, "dashboard.keptOut");
        keptOut->setWordWrap(true);
        setColor(keptOut, theme::colors().error);
        col->addWidget(keptOut);
        col->addSpacing(16);
    }

    auto open = [this](const QString& key) {
        if (onOpen_) onOpen_(key);
    };

    if (view_.figures) {
        col->addWidget(plain(view_.todayHeading, theme::titleMedium(), body, "dashboard.today"));
        col->addSpacing(10);
        auto* tiles = new QWidget(body);
        tiles->setObjectName("dashboard.tiles");
        auto* flow = new FlowLayout(tiles, 12, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const DashboardTile& t : view_.tiles) {
            auto* card = new DashboardCard(tiles);
            card->setObjectName("dashboard.tile." + t.key);
            auto* l = new QVBoxLayout(card);
            l->setContentsMargins(16, 16, 16, 16);
            l->setSpacing(4);
            l->addWidget(plain(t.label, theme::body(), card, "dashboard.tile.label"));
            l->addWidget(plain(t.value, largeTitle(), card, "dashboard.tile.value"));
            QLabel* detail = plain(t.detail, small(), card, "dashboard.tile.detail");
            setColor(detail, theme::colors().muted);
            l->addWidget(detail);
            connect(card, &DashboardCard::clicked, this, [open, key = t.key] { open(key); });
            flow->addWidget(card);
        }
        col->addWidget(tiles);
        col->addSpacing(24);
    }

    if (view_.checklist) {
        col->addWidget(plain(QStringLiteral("Setup"), theme::titleMedium(), body, "dashboard.setup"));
        col->addSpacing(4);
        QLabel* line = plain(view_.checklistLine, theme::body(), body, "dashboard.setupLine");
        setColor(line, theme::colors().muted);
        col->addWidget(line);
        col->addSpacing(16);
        auto* cards = new QWidget(body);
        cards->setObjectName("dashboard.cards");
        auto* flow = new FlowLayout(cards, 12, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ChecklistCard& c : view_.cards) {
            auto* card = new DashboardCard(cards);
            card->setObjectName("dashboard.card." + c.key);
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(16, 16, 16, 16);
            row->setSpacing(12);
            auto* iconLabel = new QLabel(card);
            iconLabel->setPixmap(masterIcon(c.icon, theme::colors().primary, 28).pixmap(28, 28));
            row->addWidget(iconLabel);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(plain(c.title, theme::titleSmall(), card, "dashboard.card.title"));
            QLabel* second = plain(c.line, small(), card, "dashboard.card.line");
            setColor(second, c.warning ? theme::colors().error : theme::colors().muted);
            texts->addWidget(second);
            row->addLayout(texts, 1);
            row->addWidget(plain(QString::number(c.count), largeTitle(), card, "dashboard.card.count"));
            connect(card, &DashboardCard::clicked, this, [open, key = c.key] { open(key); });
            flow->addWidget(card);
        }
        col->addWidget(cards);
    }
    col->addStretch(1);
    scroll->setWidget(body);
    outer_->addWidget(scroll);
    content_ = scroll;
}
