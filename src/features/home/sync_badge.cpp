/*
 * Turns the state of the sync and backup services into one icon button. A change signal from
 * either service runs reload, which gathers the state in a SyncFacts, lets syncLook pick a kind
 * and a tip, and then sets icon, tooltip and visibility from that. syncLook touches no widget and
 * no service, so which problem wins is settled there alone.
 */
#include "sync_badge.h"

#include "core/app.h"
#include "core/theme.h"
#include "core/widgets/icons.h"
#include "data/backup.h"
#include "data/sync_service.h"
#include "core/format.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtDebug>
#include <exception>

SyncLook syncLook(const SyncFacts& f) {
    using Kind = SyncLook::Kind;
    if (!f.connected) {
        if (!f.backupError) return {Kind::hidden, {}};
        return {Kind::backupWarning, *f.backupError};
    }
    // The order is the priority: with a clock warning and a backup error both set, the tip is the
    // clock warning. A problem also wins over a running sync, as f.running is looked at only
    // afterwards.
    for (const auto* problem : {&f.syncError, &f.clockWarning, &f.backupError})
        if (*problem) return {Kind::problem, **problem};
    if (f.running) return {Kind::syncing, QStringLiteral("Syncing...")};
    return {Kind::synced, QStringLiteral("Last sync: ") + ago(f.lastSync)};
}

namespace {

// A cloud with a mark in it: a slash (off), two arrows (syncing) or a tick
// (done).
QIcon cloudIcon(SyncLook::Kind kind, const QColor& color) {
    const int size = 24;
    // 48 by 48 real pixels at ratio 2 give the painter a 24 by 24 canvas, which the coordinates
    // below are measured in.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath cloud;
    cloud.addEllipse(QRectF(4, 9, 8, 8));
    cloud.addEllipse(QRectF(8, 5, 10, 10));
    cloud.addEllipse(QRectF(13, 9, 8, 8));
    cloud.addRect(QRectF(8, 13, 9, 4));
    // Joins the overlapping circles and the box into one outline; drawn as they are, their inner
    // edges would show.
    p.drawPath(cloud.simplified());
    switch (kind) {
    case SyncLook::Kind::problem:
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case SyncLook::Kind::syncing:
        p.drawLine(QPointF(9, 19), QPointF(15, 19));
        p.drawLine(QPointF(13, 17.5), QPointF(15, 19));
        p.drawLine(QPointF(9, 21.5), QPointF(15, 21.5));
        p.drawLine(QPointF(9, 21.5), QPointF(11, 23));
        break;
    default:
        p.drawLine(QPointF(9, 11), QPointF(11.5, 13.5));
        p.drawLine(QPointF(11.5, 13.5), QPointF(16, 9));
        break;
    }
    p.end();
    return QIcon(pm);
}

}  // namespace

SyncBadge::SyncBadge(App& app, QWidget* parent) : QToolButton(parent), app_(app) {
    setObjectName("syncBadge");
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(22, 22));
    // onTap_ is looked up at each press, so it may be set or replaced after construction.
    connect(this, &QToolButton::clicked, this, [this] {
        if (onTap_) onTap_();
    });
    connect(&app_.sync(), &SyncService::changed, this, &SyncBadge::reload);
    connect(&app_.backup(), &Backup::changed, this, &SyncBadge::reload);
    reload();
}

void SyncBadge::reload() {
    // look_ changes only after every read has succeeded, so a throw halfway cannot mix old and new
    // state.
    SyncFacts facts;
    try {
        SyncService& sync = app_.sync();
        facts.connected = sync.connected();
        facts.syncError = sync.error();
        facts.clockWarning = sync.clockWarning();
        facts.running = sync.running();
        facts.lastSync = sync.lastSync();
        facts.backupError = app_.backup().error();
    } catch (const std::exception& e) {
        // Keep what is shown rather than guess over a read that failed.
        qWarning("Sync badge: could not read the state: %s", e.what());
        return;
    }
    look_ = syncLook(facts);
    const auto& colors = theme::colors();
    switch (look_.kind) {
    // The last icon stays set; setVisible below takes the badge away.
    case SyncLook::Kind::hidden:
        break;
    case SyncLook::Kind::backupWarning:
        setIcon(::icon(Icon::warning, colors.error));
        break;
    case SyncLook::Kind::problem:
        setIcon(cloudIcon(look_.kind, colors.error));
        break;
    case SyncLook::Kind::syncing:
    case SyncLook::Kind::synced:
        setIcon(cloudIcon(look_.kind, colors.primary));
        break;
    }
    // The error may be the server's own text.
    setToolTip(plainTip(look_.tip));
    setVisible(look_.kind != SyncLook::Kind::hidden);
}
