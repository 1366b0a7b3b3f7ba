#include "sync_server_double.h"

#include "data/schema.h"
#include "data/sync_client.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <stdexcept>

QJsonValue SeenRequest::json() const {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return QJsonValue(QJsonValue::Null);
}

QByteArray jsonBody(const QJsonValue& value) { return jsonText(value); }

SyncServerDouble::SyncServerDouble() {
    port_ = listen(QHostAddress::LocalHost, 0);
    if (port_ == 0) throw std::runtime_error("the sync server double could not listen");
}

QString SyncServerDouble::url() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port_); }

void SyncServerDouble::addRow(const QString& table, const QJsonObject& row) {
    rows.append(QJsonObject{{QStringLiteral("table"), table}, {QStringLiteral("row"), row}});
}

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
    if (hook) reply = hook(r);
    if (!reply) reply = answer(r);
    if (reply->hang) return true;
    QHttpServerResponder responder = makeResponder(request, socket);
    if (reply->location.isEmpty()) {
        responder.write(reply->body, "application/json", static_cast<QHttpServerResponder::StatusCode>(reply->status));
    } else {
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

DoubleReply SyncServerDouble::answer(const SeenRequest& r) {
    const auto refuse = [](int status, const QString& text) {
        return DoubleReply{status, jsonBody(QJsonObject{{QStringLiteral("error"), text}})};
    };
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
        for (; at < rows.size() && at < since + limit; ++at) page.append(rows[at]);
        const QString now =
            time.value_or(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        return {200, jsonBody(QJsonObject{{QStringLiteral("rows"), page},
                                          {QStringLiteral("cursor"), at},
                                          {QStringLiteral("time"), now},
                                          {QStringLiteral("more"), at < rows.size()}})};
    }
    if (r.path == QLatin1String("/api/sync/push")) {
        pushed.append(body.value(QStringLiteral("rows")).toArray());
        return {200, QByteArray("true")};
    }
    if (r.path == QLatin1String("/api/devices")) return {200, jsonBody(devicesList)};
    if (r.path == QLatin1String("/api/devices/active")) return {200, QByteArray("{}")};
    if (r.path == QLatin1String("/api/devices/code"))
        return {200, jsonBody(QJsonObject{{QStringLiteral("code"), nextCode}})};
    return refuse(404, QStringLiteral("No such endpoint."));
}
