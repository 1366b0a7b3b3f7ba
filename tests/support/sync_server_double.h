#pragma once
#include "data/app_db.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>

// One request as the double received it.
struct SeenRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QByteArray authorization;  // empty when the header was left out
    QByteArray schema;         // X-Schema
    QByteArray contentType;
    QByteArray body;
    QJsonValue json() const;  // the body parsed; null when it is no object or list
};

// What the double answers; hang keeps the connection open with no answer.
struct DoubleReply {
    DoubleReply() = default;
    DoubleReply(int status_, QByteArray body_) : status(status_), body(std::move(body_)) {}
    static DoubleReply never() {
        DoubleReply r;
        r.hang = true;
        return r;
    }

    int status = 200;
    QByteArray body;
    bool hang = false;
    QByteArray location;  // a Location header when not empty
};

// A sync server on 127.0.0.1 and a free port for tests. By default it acts
// as a small working server: join and connect hand out `token`, pull pages
// through `rows` (cursor = position after the page), push records each
// batch and answers the bare value true, devices lists `devicesList`, code
// returns `nextCode`. A hook may answer any request instead.
class SyncServerDouble : public QAbstractHttpServer {
public:
    SyncServerDouble();

    QString url() const;  // http://127.0.0.1:<port>
    quint16 port() const { return port_; }

    // Every row of every synced table of db, in catalogue order.
    void addRowsFrom(AppDb& db);
    void addRow(const QString& table, const QJsonObject& row);

    std::function<std::optional<DoubleReply>(const SeenRequest&)> hook;
    QList<SeenRequest> seen;
    QList<QJsonArray> pushed;  // the rows of each push, in order

    QString token = QStringLiteral("token-of-the-double");
    QString joinCode = QStringLiteral("ABCD-1234");
    QString serverKey = QStringLiteral("key-1");
    QString unitId;
    QString deviceCode = QStringLiteral("B");
    QString deviceId = QStringLiteral("device-of-the-double");
    QString nextCode = QStringLiteral("WXYZ-9876");
    QJsonArray devicesList;
    QList<QJsonObject> rows;      // {table, row}
    int pageSize = 2000;          // the double's own page limit
    std::optional<QString> time;  // the pull's time; now when unset

    // The requests to one path, in order.
    QList<SeenRequest> to(const QString& path) const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    DoubleReply answer(const SeenRequest& r);
    quint16 port_ = 0;
};

// A JSON body as the double writes it.
QByteArray jsonBody(const QJsonValue& value);
