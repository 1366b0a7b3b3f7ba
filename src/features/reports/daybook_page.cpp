/*
 * Builds the daybook page: a bar of day controls, the totals, and two columns of cards that are
 * made anew on each read. The buttons and the date field go through setDay, which stores the day
 * and calls reload; the change follower calls reload with the day unchanged. reload fills shown_,
 * and the cards, the totals and the print take their figures from that one value. arrange then
 * places the columns side by side or stacked, and resizeEvent calls it again when the width
 * crosses the limit.
 */
#include "daybook_page.h"

#include "data/accounts.h"
#include "report_table.h"
#include "report_view.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/format.h"
#include "core/form.h"
#include "core/messages.h"
#include "core/pdf/report_print.h"
#include "core/print/doc_print.h"
#include "core/print/send.h"
#include "core/theme.h"
#include "core/widgets/date_field.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The arrow is three points on a 24 by 24 square; the left one runs from x 15 to its tip at x 9
// and back, and the right one mirrors it.
QIcon chevron(bool left) {
    QPixmap pm(24, 24);
    // A new pixmap holds undefined pixels, so it must be cleared before the arrow is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::colors().muted, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPolygonF arrow = left ? QPolygonF{QPointF(15, 6), QPointF(9, 12), QPointF(15, 18)}
                                 : QPolygonF{QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)};
    p.drawPolyline(arrow);
    return QIcon(pm);
}

// Plain text format stops QLabel from guessing at rich text, so a label or message with angle
// brackets appears as written.
QLabel* plain(const QString& text) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

DaybookPage::DaybookPage(App& app, QWidget* parent) : QWidget(parent), app_(app), day_(today()) {
    setObjectName(QStringLiteral("daybook.page"));
    prev_ = new QToolButton;
    prev_->setObjectName(QStringLiteral("daybook.previous"));
    prev_->setIcon(chevron(true));
    prev_->setToolTip(QStringLiteral("Previous day"));
    prev_->setAutoRaise(true);
    // The step is worked out from day_ at the moment of the click, so repeated clicks move on from
    // the day last set.
    connect(prev_, &QToolButton::clicked, this, [this] { setDay(shiftDay(day_, -1)); });
    date_ = new DateField(QStringLiteral("Date"), day_);
    date_->setObjectName(QStringLiteral("daybook.date"));
    date_->setFixedWidth(175);
    connect(date_, &DateField::changed, this, [this](const QString& d) { setDay(d); });
    next_ = new QToolButton;
    next_->setObjectName(QStringLiteral("daybook.next"));
    next_->setIcon(chevron(false));
    next_->setToolTip(QStringLiteral("Next day"));
    next_->setAutoRaise(true);
    connect(next_, &QToolButton::clicked, this, [this] { setDay(shiftDay(day_, 1)); });
    today_ = makeButton(QStringLiteral("Today"), ButtonKind::text);
    connect(today_, &QPushButton::clicked, this, [this] { setDay(today()); });
    print_ = makeButton(QStringLiteral("Print / PDF"), ButtonKind::outlined);
    print_->setObjectName(QStringLiteral("daybook.print"));
    print_->setIcon(icon(Icon::print, theme::colors().primary));
    connect(print_, &QPushButton::clicked, this, [this] { print(); });

    totals_ = new Totals;
    totals_->setObjectName(QStringLiteral("daybook.totals"));
    columns_ = new QWidget;
    grid_ = new QGridLayout(columns_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(12);
    scroll_ = new QScrollArea;
    // Lets the columns follow the width of the view, while their minimum widths still bring up a
    // scroll bar when the page is too narrow.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(columns_);
    message_ = plain(QString());
    message_->setObjectName(QStringLiteral("daybook.message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setFont(theme::titleMedium());
    message_->hide();

    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(totals_);
    // The scroll area and the message share the same stretch, but reload shows only one of them at
    // a time, and the visible one takes the whole space.
    v->addWidget(scroll_, 1);
    v->addWidget(message_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(QStringLiteral("Daybook"), {prev_, date_, next_, today_, print_}, body));

    // The follower must exist before the first reload, because reload calls it at once.
    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

// An empty day or one after today is ignored and the page keeps what it shows. Setting the current
// day again is allowed and reads it afresh.
void DaybookPage::setDay(const QString& iso) {
    if (iso.isEmpty() || iso > today()) return;
    day_ = iso;
    reload();
}

// The day controls, totals and message are updated whether or not the read succeeds. The old
// columns are then dropped, and new ones are built only after a successful read.
void DaybookPage::reload() {
    follower_->reloaded();
    // A failing read shows its sentence in place of the columns; the page
    // stays and reads again on the next change.
    std::optional<QString> failure;
    // Stays false when the read throws, which leaves the print button disabled along with the
    // hidden columns.
    bool canPrint = false;
    try {
        shown_ = readDaybook(app_, day_);
        canPrint = app_.can(QStringLiteral("REPORTS"), QStringLiteral("print"));
    } catch (const std::exception& e) {
        // Clears the figures of the earlier day so they cannot stand under the new date. The empty
        // sections list is also what print() checks to refuse a day that did not read.
        shown_ = DaybookDay{};
        shown_.day = day_;
        failure = errorText(e);
    }
    date_->setValue(day_);
    next_->setEnabled(day_ < today());
    print_->setEnabled(canPrint);
    totals_->setItems(shown_.totals);
    message_->setText(failure.value_or(QString()));
    message_->setVisible(bool(failure));
    scroll_->setVisible(!failure);

    for (QWidget* w : {left_, right_})
        if (w) {
            // deleteLater waits for the event loop, so the old columns are hidden at once to keep
            // them from showing beside the new ones.
            w->hide();
            w->deleteLater();
        }
    // The list holds plain pointers to buttons inside the old columns, so it must be emptied
    // together with them.
    details_.clear();
    // Null columns make arrange() return early, which covers a resize while a failed read is on
    // show.
    left_ = right_ = nullptr;
    if (failure) return;

    left_ = new QWidget;
    auto* lv = new QVBoxLayout(left_);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(12);
    for (const DaybookSection& s : shown_.sections) {
        auto* lines = new QWidget;
        auto* lines_v = new QVBoxLayout(lines);
        lines_v->setContentsMargins(0, 0, 0, 0);
        lines_v->setSpacing(0);
        for (const DaybookLine& l : s.lines) {
            auto* row = new QWidget;
            row->setFixedHeight(40);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(plain(l.label));
            if (l.pieces) {
                QLabel* pcs = plain(QString::number(*l.pieces) + QStringLiteral(" pcs"));
                QFont small = theme::body();
                small.setPointSizeF(small.pointSizeF() * 0.85);
                pcs->setFont(small);
                pcs->setStyleSheet(QStringLiteral("color: %1").arg(theme::colors().muted.name()));
                h->addWidget(pcs);
            }
            h->addStretch(1);
            QLabel* amount = plain(money(l.amount));
            QFont bold = theme::body();
            bold.setBold(true);
            amount->setFont(bold);
            amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            amount->setFixedWidth(100);
            h->addWidget(amount);
            // The slot has a fixed width even when it holds no button, so the amounts line up from
            // row to row.
            auto* slot = new QWidget;
            slot->setFixedWidth(84);
            auto* sh = new QHBoxLayout(slot);
            sh->setContentsMargins(0, 0, 0, 0);
            if (l.hasDetails()) {
                QPushButton* b = makeButton(QStringLiteral("Details"), ButtonKind::text);
                // Key and choice are copied for the click handler, because the line belongs to
                // shown_, which the next reload replaces.
                const QString key = l.reportKey;
                const std::optional<QString> choice = l.choice;
                connect(b, &QPushButton::clicked, this, [this, key, choice] { open(key, choice); });
                sh->addWidget(b);
                details_ << qMakePair(l.label, b);
            }
            h->addWidget(slot);
            lines_v->addWidget(row);
        }
        lv->addWidget(new SectionCard(s.title, lines));
    }
    lv->addStretch(1);

    right_ = new QWidget;
    auto* rv = new QVBoxLayout(right_);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(12);
    // The pairs point into shown_ and are used only while this loop runs; the click handler below
    // keeps the account and not the section.
    for (const auto& [section, account] : {qMakePair(&shown_.cash, account::kCash),
                                           qMakePair(&shown_.bank, account::kBank)}) {
        auto* table = new ReportTable(QString());
        table->setObjectName(QStringLiteral("daybook.flow.") + *section->title);
        table->setFitRows(true);
        table->setFrameShape(QFrame::NoFrame);
        // The two indexes are the opening and closing rows: three rows between them make five in
        // all, so the pair is 0 and 4.
        table->setSection(*section, {0, int(section->rows.size()) - 1});
        QPushButton* b = makeButton(QStringLiteral("Details"), ButtonKind::text);
        // The account is copied by an init capture, since a structured binding cannot be captured
        // by its bare name before C++20. The cash book takes the account as its choice.
        connect(b, &QPushButton::clicked, this, [this, account = account] { open(QStringLiteral("cash_book"), account); });
        details_ << qMakePair(*section->title, b);
        rv->addWidget(new SectionCard(*section->title, table, b));
    }
    rv->addStretch(1);
    arrange();
}

// With a padding of 32, a page 892 wide leaves exactly 860 and puts the columns side by side; at
// 891 they are stacked. Both widgets leave the grid first because the right one changes its cell
// between the two layouts.
void DaybookPage::arrange() {
    if (!left_ || !right_) return;
    sideBySide_ = availableWidth() >= wideFrom;
    grid_->removeWidget(left_);
    grid_->removeWidget(right_);
    if (sideBySide_) {
        grid_->addWidget(left_, 0, 0);
        grid_->addWidget(right_, 0, 1);
        grid_->setColumnStretch(0, 1);
        grid_->setColumnStretch(1, 1);
        left_->setMinimumWidth(0);
        right_->setMinimumWidth(0);
    } else {
        grid_->addWidget(left_, 0, 0);
        grid_->addWidget(right_, 1, 0);
        // Takes back the stretch of the second column, which would otherwise keep half the width
        // while empty.
        grid_->setColumnStretch(1, 0);
        left_->setMinimumWidth(420);
        right_->setMinimumWidth(420);
    }
}

// The width the two columns share: the page less the frame's padding.
int DaybookPage::availableWidth() const { return width() - 32; }

// Rearranges only when the width crosses the limit, so ordinary resizing leaves the grid alone.
void DaybookPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if ((availableWidth() >= wideFrom) != sideBySide_) arrange();
}

// Returns the first button whose label matches. The two flow cards are found by their section
// titles, Cash and Bank.
QPushButton* DaybookPage::detailsOf(const QString& label) const {
    for (const auto& [l, b] : details_)
        if (l == label) return b;
    return nullptr;
}

void DaybookPage::open(const QString& key, const std::optional<QString>& choice) {
    // The day is both ends of the report's range. opened_ is a guarded pointer, so it turns null
    // by itself when the opened page is destroyed.
    opened_ = openReport(this, app_, key, choice, day_, day_);
}

bool DaybookPage::print() {
    // The right is asked for again here, because print() is public and can be called without the
    // button.
    if (printing_ || !app_.can(QStringLiteral("REPORTS"), QStringLiteral("print"))) return false;
    if (shown_.sections.isEmpty()) return false;  // the day did not read
    // The page can be destroyed while the event loop runs inside the layout call, so members may
    // be touched after it only once this pointer has been checked.
    QPointer<DaybookPage> self(this);
    // A copy of the day keeps the heading and the document name the same even if the page moves to
    // another day in the meantime.
    const QString day = day_;
    // One print at a time: the event loop runs while the pages are laid out.
    printing_ = true;
    try {
        const std::optional<QByteArray> pdf = printing::reportPdfBesideTheLoop(
            window(), app_.db(), QStringLiteral("DAYBOOK"), showDate(day), shown_.printData());
        if (!self) return false;  // the page went away: nothing is sent
        // Cleared before the cancel check, so a cancelled print does not block the next one.
        printing_ = false;
        if (!pdf) return false;   // cancelled
        sendToPrinter(app_.db(), docPrintService(app_), window(), *pdf, QStringLiteral("Daybook ") + day, false);
        return true;
    } catch (const std::exception& e) {
        // A throw can also arrive after the page has gone; then there is no flag to reset and no
        // window to show the message on.
        if (self) {
            printing_ = false;
            showMessage(self, QStringLiteral("Printing failed: ") + errorText(e), true);
        }
        return false;
    }
}
