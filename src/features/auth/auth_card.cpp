/*
 * Builds a scrollable page with a centred card: logo, title, subtitle and a column that addChild
 * fills. An optional banner can lie over the top of the card, outside its layout. Because no
 * layout places that banner, an event filter on the card and on the banner calls placeBanner
 * whenever the card's size or layout, or the banner's own shown state, changes. The same step
 * swaps the logo for the banner and back.
 */
#include "auth_card.h"

#include "core/theme.h"

#include <QFrame>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The program's mark, 72 high: a rounded square in the primary colour with
// a folded thread line and the initials.
QPixmap logo(qreal dpr) {
    const int size = 72;
    // The pixmap holds physical pixels while the painter works in logical ones: at a ratio of 1.5
    // it is 108 pixels square, yet everything below still draws in 0 to 72. The ratio must be set
    // before the painter opens.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::Colors& c = theme::colors();
    p.setPen(Qt::NoPen);
    p.setBrush(c.primary);
    p.drawRoundedRect(QRectF(0, 0, size, size), 18, 18);
    QPen thread(QColor(255, 255, 255, 90), 2.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(thread);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(12, 56);
    path.cubicTo(28, 44, 44, 64, 60, 50);
    p.drawPath(path);
    QFont f = p.font();
    f.setPixelSize(28);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(c.onPrimary);
    // The text box runs from 6 to 54, so the letters centre on 30, a little above the middle at
    // 36, and leave room for the thread line.
    p.drawText(QRectF(0, 6, size, 48), Qt::AlignCenter, QStringLiteral("VL"));
    return pm;
}

}  // namespace

AuthCard::AuthCard(const QString& title, const QString& subtitle, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName("authCard");
    setFrameShape(QFrame::NoFrame);
    // The canvas grows with the viewport, which gives the stretches around the card spare room to
    // share; without it the card would not be centred.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* canvas = new QWidget;
    canvas->setObjectName("authCard.canvas");
    auto* rows = new QVBoxLayout(canvas);
    // Room enough for the whole setup card in a 1280 x 720 window.
    rows->setContentsMargins(24, 12, 24, 12);
    auto* line = new QHBoxLayout;
    rows->addStretch(1);
    rows->addLayout(line);
    rows->addStretch(1);

    card_ = new QFrame(canvas);
    card_->setObjectName("authCard.card");
    theme::setKind(card_, "card");
    card_->setMaximumWidth(maxCardWidth);
    card_->setMinimumWidth(300);
    card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    line->addStretch(1);
    // At 100 to 1 the card takes nearly all the width until it reaches its maximum; the side
    // stretches then split what is left evenly.
    line->addWidget(card_, 100);
    line->addStretch(1);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(32, 20, 32, 20);
    column->setSpacing(0);

    auto* mark = new QLabel(card_);
    mark->setObjectName("authCard.logo");
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(logo(devicePixelRatioF()));
    mark->setFixedHeight(72);
    QSizePolicy keep = mark->sizePolicy();
    // placeBanner hides the logo under the banner. Keeping its room stops the title and the parts
    // below from jumping up by 72.
    keep.setRetainSizeWhenHidden(true);
    mark->setSizePolicy(keep);
    logo_ = mark;
    column->addWidget(mark);
    column->addSpacing(10);

    title_ = new QLabel(card_);
    title_->setObjectName("authCard.title");
    // The title may be the unit's name: data, never markup.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setFont(theme::headlineSmall());
    title_->setText(title);
    column->addWidget(title_);

    auto* sub = new QLabel(subtitle, card_);
    sub->setObjectName("authCard.subtitle");
    sub->setTextFormat(Qt::PlainText);
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    sub->setFont(theme::body());
    QPalette pal = sub->palette();
    pal.setColor(QPalette::WindowText, theme::colors().muted);
    sub->setPalette(pal);
    column->addWidget(sub);
    column->addSpacing(16);

    children_ = new QVBoxLayout;
    children_->setContentsMargins(0, 0, 0, 0);
    children_->setSpacing(0);
    column->addLayout(children_);

    setWidget(canvas);
    // The window's own background shows through around the card.
    viewport()->setAutoFillBackground(false);
    // setWidget switches this on for the widget it takes, so it must be cleared after that call.
    canvas->setAutoFillBackground(false);
}

// The card becomes the banner's parent and so owns it. Qt hides a widget that moves to a new
// parent, so the caller shows the banner when it is wanted.
void AuthCard::layOver(QWidget* banner) {
    banner_ = banner;
    banner->setParent(card_);
    card_->installEventFilter(this);
    banner->installEventFilter(this);
    placeBanner();
}

void AuthCard::placeBanner() {
    if (!banner_) return;
    const QMargins m = card_->layout()->contentsMargins();
    // With a card 420 wide and side margins of 32 this gives 356. The lower bound keeps a card
    // narrower than its margins from yielding a negative width.
    const int w = std::max(0, card_->width() - m.left() - m.right());
    // Wrapped text needs more height as the width shrinks, so the height is asked for at the width
    // just worked out.
    const int h = banner_->hasHeightForWidth() ? banner_->heightForWidth(w) : banner_->sizeHint().height();
    banner_->setGeometry(m.left(), m.top(), w, h);
    banner_->raise();
    // isHidden tells whether the banner itself was hidden, even while the window is not yet on
    // screen; isVisible would be false then and leave the logo showing.
    logo_->setVisible(banner_->isHidden());
}

bool AuthCard::eventFilter(QObject* watched, QEvent* event) {
    // The banner's text changing asks the card to lay out again.
    if (watched == card_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeBanner();
    if (watched == banner_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        placeBanner();
    // The base class watches the canvas through this same filter to keep its scroll bars right, so
    // events must be passed on.
    return QScrollArea::eventFilter(watched, event);
}

void AuthCard::setTitle(const QString& title) { title_->setText(title); }
QString AuthCard::title() const { return title_->text(); }

void AuthCard::addChild(QWidget* child, int gap) {
    // The first part gets no gap, since the space under the subtitle already separates it.
    if (gap > 0 && children_->count() > 0) children_->addSpacing(gap);
    children_->addWidget(child);
}
