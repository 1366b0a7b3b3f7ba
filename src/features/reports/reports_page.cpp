/*
 * Draws the document icon and builds the page of report cards from the catalogue. For each group
 * the page makes a heading and a flowing set of cards; a card holds its report's key and emits it
 * on a left click, and the page then opens that report and remembers the opened page. Cards are
 * found again through the object name their constructor sets, so that name and the lookup must
 * stay alike.
 */
#include "reports_page.h"

#include "report_catalogue.h"
#include "report_view.h"

#include "core/theme.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_parts.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

QIcon reportIcon() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(theme::colors().primary, 3.5);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // The outline cuts off the top right corner, from (30, 5) to (38, 13), and the two short lines
    // after it draw the fold there.
    QPainterPath page;
    page.moveTo(12, 5);
    page.lineTo(30, 5);
    page.lineTo(38, 13);
    page.lineTo(38, 43);
    page.lineTo(12, 43);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(30, 5), QPointF(30, 13));
    p.drawLine(QPointF(30, 13), QPointF(38, 13));
    for (int y : {22, 29, 36}) p.drawLine(QPointF(18, y), QPointF(32, y));
    return QIcon(pm);
}

namespace {

// The description cut to two lines with an ellipsis.
QString twoLines(const QString& text, const QFont& font, int width) {
    const QFontMetrics fm(font);
    QStringList words = text.split(QLatin1Char(' '));
    QString first;
    while (!words.isEmpty()) {
        const QString next = first.isEmpty() ? words.first() : first + QLatin1Char(' ') + words.first();
        // The break needs a non-empty first line, so a single word wider than the width still goes
        // on it instead of leaving that line blank.
        if (fm.horizontalAdvance(next) > width && !first.isEmpty()) break;
        first = next;
        words.removeFirst();
    }
    if (words.isEmpty()) return first;
    return first + QLatin1Char('\n') + fm.elidedText(words.join(QLatin1Char(' ')), Qt::ElideRight, width);
}

}  // namespace

ReportCard::ReportCard(const QString& key, const QString& title, const QString& description, QWidget* parent)
    : QFrame(parent), key_(key) {
    setObjectName(QStringLiteral("report.") + key);
    theme::setKind(this, "card");
    setFixedSize(310, 84);
    setCursor(Qt::PointingHandCursor);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(reportIcon().pixmap(28, 28));
    auto* titleLabel = new QLabel(title);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(theme::titleSmall());
    auto* desc = new QLabel;
    desc->setObjectName(QStringLiteral("description"));
    desc->setTextFormat(Qt::PlainText);
    QFont small = theme::body();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    desc->setFont(small);
    desc->setStyleSheet(QStringLiteral("color: %1").arg(theme::colors().muted.name()));
    // The card's 310 pixels less margins of 12 and 12, the 28 pixel icon and the spacing of 12
    // leave 246 for the text, so lines of 230 fit. The font measured with must be the label's own.
    desc->setText(twoLines(description, small, 230));
    desc->setToolTip(description);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(titleLabel);
    text->addWidget(desc);
    text->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 8);
    row->setSpacing(12);
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addLayout(text, 1);
}

void ReportCard::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the card before the release does not open the report.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped(key_);
    QFrame::mouseReleaseEvent(event);
}

ReportsPage::ReportsPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName(QStringLiteral("reports.page"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const QString& group : reportGroups()) {
        auto* heading = new QLabel(group);
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(theme::titleMedium());
        column->addWidget(heading);
        auto* cards = new QWidget;
        auto* flow = new FlowLayout(cards, 12, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const Rep& r : reports()) {
            // Cards keep the catalogue's order within a group; a report whose group is missing
            // from reportGroups() gets no card.
            if (r.group != group) continue;
            auto* card = new ReportCard(r.key, r.title, r.description);
            connect(card, &ReportCard::tapped, this, [this](const QString& key) {
                // opened_ is a QPointer, so it turns null when the page deletes itself on closing.
                opened_ = openReport(this, app_, key);
            });
            flow->addWidget(card);
        }
        column->addWidget(cards);
    }
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(QStringLiteral("Reports"), {}, scroll));
}

ReportCard* ReportsPage::card(const QString& key) const {
    // The search goes through nested children, which it needs as the cards sit inside the scroll
    // area; the result is null for a key without a card.
    return findChild<ReportCard*>(QStringLiteral("report.") + key);
}
