/*
 * Answers the sync endpoints over HTTP on a local port, so that tests can drive the real client
 * code against it. Each request is recorded in seen, then offered to the test's hook, and goes to
 * answer() if the hook gives no reply. With working off, the replies come from fields the test has
 * set and pushed rows are noted but not served back. With working on, answerWorking() keeps
 * devices, join codes and rows in memory, so what one PC pushes another can pull. There stored_
 * holds the latest entry for each row and places_ the order in which to hand them out, and the two
 * must change together.
 */
#include "sync_server_double.h"

#include "data/schema.h"
#include "data/sync_client.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpSocket>
#include <stdexcept>

// A body that is empty or not JSON gives null, whose toObject() is an empty object. The answer
// functions can therefore read fields from any request, a GET included, and find empty strings.
QJsonValue SeenRequest::json() const {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return QJsonValue(QJsonValue::Null);
}

QByteArray jsonBody(const QJsonValue& value) { return jsonText(value); }

// An answer already worked out, kept with the responder for its connection until release() writes
// it.
struct SyncServerDouble::Held {
    QHttpServerResponder responder;
    DoubleReply reply;
};

// Port 0 lets the system pick a free port, so several doubles can run at once; listen() gives 0
// back when it fails.
SyncServerDouble::SyncServerDouble() {
    port_ = listen(QHostAddress::LocalHost, 0);
    if (port_ == 0) throw std::runtime_error("the sync server double could not listen");
}

// Defined here because destroying held_ needs the full type of Held, which only this file has.
SyncServerDouble::~SyncServerDouble() = default;

// Keyed "table/id"; each value is the entry as pushed, with its "table" and "row" fields, not the
// bare row.
QHash<QString, QJsonObject> SyncServerDouble::storedRows() const {
    QHash<QString, QJsonObject> out;
    for (auto it = stored_.begin(); it != stored_.end(); ++it) out.insert(it.key(), it->entry);
    return out;
}

// Writes the held answers in the order their requests came and returns how many there were, 0 if
// none. The list is emptied first, so a request held later waits for the next release().
int SyncServerDouble::release() {
    std::vector<std::unique_ptr<Held>> waiting = std::move(held_);
    held_.clear();
    for (auto& h : waiting)
        h->responder.write(h->reply.body, "application/json",
                           static_cast<QHttpServerResponder::StatusCode>(h->reply.status));
    return int(waiting.size());
}

QString SyncServerDouble::url() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port_); }

void SyncServerDouble::addRow(const QString& table, const QJsonObject& row) {
    rows.append(QJsonObject{{QStringLiteral("table"), table}, {QStringLiteral("row"), row}});
}

// Fills rows, which only the scripted pull serves; a working server hands out what was pushed to
// it instead.
void SyncServerDouble::addRowsFrom(AppDb& db) {
    for (const Tbl& t : tables()) {
        for (const Row& r : db.query(QStringLiteral("SELECT * FROM ") + t.name)) {
            QJsonObject row;
            for (const auto& e : r.entries()) row.insert(e.first, jsonOfColumn(e.second));
            addRow(t.name, row);
        }
    }
}

QList<SeenRequest> SyncServerDouble::to(const QString& path) const {
    QList<SeenRequest> out;
    for (const SeenRequest& r : seen)
        if (r.path == path) out.append(r);
    return out;
}

// Returns true on every path, which tells Qt that the request is dealt with, even when no answer
// is sent.
bool SyncServerDouble::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    SeenRequest r;
    r.method = request.method() == QHttpServerRequest::Method::Get ? QByteArray("GET")
               : request.method() == QHttpServerRequest::Method::Post ? QByteArray("POST")
                                                                      : QByteArray("OTHER");
    r.path = request.url().path();
    r.query = request.query();
    r.authorization = request.value("authorization");
    r.schema = request.value("x-schema");
    r.contentType = request.value("content-type");
    r.body = request.body();
    seen.append(r);
    std::optional<DoubleReply> reply;
    // The request is already in seen here. A plain reply from the hook replaces answer()
    // altogether, so a push answered by the hook stores nothing.
    if (hook) reply = hook(r);
    if (!reply) reply = answer(r);
    // No work is done and nothing is written: the connection stays open until the client gives up.
    if (reply->hang) return true;
    // The hook's own status and body are not used in these two cases; the client is due what
    // answer() returns.
    if (reply->hold || reply->drop) {
        // The work is done now; only the answer waits or never comes.
        const DoubleReply own = answer(r);
        // Drop wins if hold is set too. The client sees a broken connection although its rows were
        // taken, so its next push may repeat them.
        if (reply->drop) {
            socket->abort();
            return true;
        }
        held_.push_back(std::make_unique<Held>(Held{makeResponder(request, socket), own}));
        return true;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    if (reply->location.isEmpty()) {
        responder.write(reply->body, "application/json", static_cast<QHttpServerResponder::StatusCode>(reply->status));
    } else {
        // A reply with a Location header is written piece by piece, in the order status, headers,
        // body. Content-Length tells the client where the body ends on a connection that stays
        // open.
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply->status));
        responder.writeHeader("Location", reply->location);
        responder.writeHeader("Content-Length", QByteArray::number(reply->body.size()));
        responder.writeBody(reply->body);
    }
    return true;
}

void SyncServerDouble::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

namespace {

DoubleReply refusal(int status, const QString& text) {
    return DoubleReply{status, jsonBody(QJsonObject{{QStringLiteral("error"), text}})};
}

// Reads the system clock, which a test's setClock() does not change; a test that needs a fixed
// server time sets time.
QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

}  // namespace

// Connect and join come before the token check, since a PC has no token until one of them
// succeeds. Everything after the check needs a known, active device.
DoubleReply SyncServerDouble::answerWorking(const SeenRequest& r) {
    const QJsonObject body = r.json().toObject();
    // Returns the device's token. A known id keeps its token and its active flag and only takes
    // the new code and name, so connecting again does not unblock a blocked PC.
    const auto registered = [&](const QString& id, const QString& code, const QString& name) {
        for (DoubleDevice& d : devices)
            if (d.id == id) {
                d.code = code;
                d.name = name;
                return d.token;
            }
        devices.append(DoubleDevice{id, code, name, QStringLiteral("tok-") + id, true, std::nullopt});
        return devices.last().token;
    };
    if (r.path == QLatin1String("/api/connect")) {
        if (body.value(QStringLiteral("server_key")).toString() != serverKey)
            return refusal(403, QStringLiteral("The server key is not correct."));
        const QString unit = body.value(QStringLiteral("unit_id")).toString();
        // The first PC to connect ties the server to its unit, unless the test has set unitId
        // before.
        if (unitId.isEmpty()) unitId = unit;
        if (unit != unitId) return refusal(403, QStringLiteral("This server belongs to another unit."));
        const QString t = registered(body.value(QStringLiteral("device_id")).toString(),
                                     body.value(QStringLiteral("device_code")).toString(),
                                     body.value(QStringLiteral("pc_name")).toString());
        return {200, jsonBody(QJsonObject{{QStringLiteral("token"), t}})};
    }
    if (r.path == QLatin1String("/api/join")) {
        const QString code = body.value(QStringLiteral("code")).toString();
        // Removing the code as it is checked makes it good for one join only.
        if (!codes_.removeOne(code)) return refusal(403, QStringLiteral("This code is not valid."));
        QString free;
        // Takes the first letter no device has: with A and B in use the new PC gets C. Blocked
        // devices count too, so their letters are not given out again.
        for (QChar c = u'A'; c <= u'Z' && free.isEmpty(); c = QChar(c.unicode() + 1)) {
            bool used = false;
            for (const DoubleDevice& d : devices) used = used || d.code == QString(c);
            if (!used) free = QString(c);
        }
        const QString id = QStringLiteral("device-") + QString::number(devices.size() + 1);
        const QString t = registered(id, free, body.value(QStringLiteral("pc_name")).toString());
        return {200, jsonBody(QJsonObject{{QStringLiteral("token"), t},
                                          {QStringLiteral("unit_id"), unitId},
                                          {QStringLiteral("device_code"), free},
                                          {QStringLiteral("device_id"), id}})};
    }
    // Points into devices, so nothing below may add to or remove from that list while caller is in
    // use.
    DoubleDevice* caller = nullptr;
    for (DoubleDevice& d : devices)
        if (r.authorization == QByteArray("Bearer ") + d.token.toUtf8()) caller = &d;
    if (!caller) return refusal(401, QStringLiteral("This PC is not known."));
    if (!caller->active) return refusal(403, blockedText);
    if (r.path == QLatin1String("/api/sync/push")) {
        const QJsonArray list = body.value(QStringLiteral("rows")).toArray();
        // Records the whole batch, including rows skipped below; storedLog gets only the keys of
        // those stored.
        pushed.append(list);
        for (const QJsonValue& v : list) {
            const QJsonObject entry = v.toObject();
            const QJsonObject row = entry.value(QStringLiteral("row")).toObject();
            const QString key = entry.value(QStringLiteral("table")).toString() + u'/' +
                                row.value(QStringLiteral("id")).toString();
            // Compared as text, which follows time order only while all PCs write updated_at in
            // one format.
            const QString at = row.value(QStringLiteral("updated_at")).toString();
            const auto it = stored_.constFind(key);
            // The same row again, or an older one, changes nothing here,
            // unless the server keeps whatever was pushed last.
            if (it != stored_.constEnd() && it->updatedAt >= at && !keepsLastPushed) continue;
            // A changed row moves to a new place at the end, so a PC whose cursor has passed the
            // old place still gets it. With x at 1 and y at 2, a newer x goes to 3, and a pull
            // since 2 returns it. The old place must go before the insert, which overwrites it.
            if (it != stored_.constEnd()) places_.remove(it->place);
            stored_.insert(key, Stored{nextPlace_, at, entry});
            places_.insert(nextPlace_++, key);
            storedLog << key;
        }
        caller->lastSeen = nowText();
        return {200, QByteArray("true")};
    }
    if (r.path == QLatin1String("/api/sync/pull")) {
        const qint64 since = r.query.queryItemValue(QStringLiteral("since")).toLongLong();
        const qint64 limit = qMin<qint64>(r.query.queryItemValue(QStringLiteral("limit")).toLongLong(), pageSize);
        QJsonArray page;
        qint64 cursor = since;
        // The cursor is the last place handed out, so this starts at the next one in use and steps
        // over gaps left by moved rows. With places 2 and 3, since 0 and limit 1, the page holds
        // place 2, cursor is 2 and more is true. An empty page returns the cursor unchanged.
        auto it = places_.upperBound(since);
        for (; it != places_.end() && page.size() < limit; ++it) {
            page.append(stored_.value(it.value()).entry);
            cursor = it.key();
        }
        return {200, jsonBody(QJsonObject{{QStringLiteral("rows"), page},
                                          {QStringLiteral("cursor"), cursor},
                                          {QStringLiteral("time"), time.value_or(nowText())},
                                          {QStringLiteral("more"), it != places_.end()}})};
    }
    if (r.path == QLatin1String("/api/devices")) {
        QJsonArray list;
        for (const DoubleDevice& d : devices)
            list.append(QJsonObject{{QStringLiteral("id"), d.id},
                                    {QStringLiteral("device_code"), d.code},
                                    {QStringLiteral("pc_name"), d.name},
                                    {QStringLiteral("is_active"), d.active},
                                    {QStringLiteral("last_seen_at"),
                                     d.lastSeen ? QJsonValue(*d.lastSeen) : QJsonValue(QJsonValue::Null)}});
        return {200, jsonBody(list)};
    }
    if (r.path == QLatin1String("/api/devices/active")) {
        // An id that matches no device changes nothing and still gets a 200. A blocked PC is
        // refused from its next request on.
        for (DoubleDevice& d : devices)
            if (d.id == body.value(QStringLiteral("id")).toString()) d.active = body.value(QStringLiteral("active")).toBool();
        return {200, QByteArray("{}")};
    }
    if (r.path == QLatin1String("/api/devices/code")) {
        // Gives CODE-0001, then CODE-0002 and so on; each stays valid until a join uses it.
        const QString code = QStringLiteral("CODE-%1").arg(++issued_, 4, 10, QLatin1Char('0'));
        codes_ << code;
        return {200, jsonBody(QJsonObject{{QStringLiteral("code"), code}})};
    }
    return refusal(404, QStringLiteral("No such endpoint."));
}

// The scripted replies check joinCode, serverKey and token but change none of them, so the same
// join code works again and again.
DoubleReply SyncServerDouble::answer(const SeenRequest& r) {
    if (working) return answerWorking(r);
    const auto refuse = [](int status, const QString& text) { return refusal(status, text); };
    const QJsonObject body = r.json().toObject();
    if (r.path == QLatin1String("/api/join")) {
        if (body.value(QStringLiteral("code")).toString() != joinCode) return refuse(403, QStringLiteral("This code is not valid."));
        return {200, jsonBody(QJsonObject{{QStringLiteral("token"), token},
                                          {QStringLiteral("unit_id"), unitId},
                                          {QStringLiteral("device_code"), deviceCode},
                                          {QStringLiteral("device_id"), deviceId}})};
    }
    if (r.path == QLatin1String("/api/connect")) {
        if (body.value(QStringLiteral("server_key")).toString() != serverKey)
            return refuse(403, QStringLiteral("The server key is not correct."));
        return {200, jsonBody(QJsonObject{{QStringLiteral("token"), token}})};
    }
    if (r.authorization != QByteArray("Bearer ") + token.toUtf8()) return refuse(401, QStringLiteral("This PC is not known."));
    if (r.path == QLatin1String("/api/sync/pull")) {
        const qint64 since = r.query.queryItemValue(QStringLiteral("since")).toLongLong();
        const qint64 limit = qMin<qint64>(r.query.queryItemValue(QStringLiteral("limit")).toLongLong(), pageSize);
        QJsonArray page;
        qint64 at = since;
        // Here the cursor is an index into rows. With 5 rows, since 2 and limit 2, the page holds
        // rows 2 and 3, cursor is 4 and more is true; the next pull ends at 5 with more false.
        for (; at < rows.size() && at < since + limit; ++at) page.append(rows[at]);
        const QString now =
            time.value_or(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        return {200, jsonBody(QJsonObject{{QStringLiteral("rows"), page},
                                          {QStringLiteral("cursor"), at},
                                          {QStringLiteral("time"), now},
                                          {QStringLiteral("more"), at < rows.size()}})};
    }
    if (r.path == QLatin1String("/api/sync/push")) {
        // Kept for the test to look at; a later pull does not return these rows.
        pushed.append(body.value(QStringLiteral("rows")).toArray());
        return {200, QByteArray("true")};
    }
    if (r.path == QLatin1String("/api/devices")) return {200, jsonBody(devicesList)};
    if (r.path == QLatin1String("/api/devices/active")) return {200, QByteArray("{}")};
    if (r.path == QLatin1String("/api/devices/code"))
        return {200, jsonBody(QJsonObject{{QStringLiteral("code"), nextCode}})};
    return refuse(404, QStringLiteral("No such endpoint."));
}
