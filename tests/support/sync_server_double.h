#pragma once
#include "data/app_db.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
// held and dropped do the request's work at once (a push is stored) and
// answer with the double's own answer: held when the test calls release(),
// dropped never (the connection is closed instead).
struct DoubleReply {
    DoubleReply() = default;
    DoubleReply(int status_, QByteArray body_) : status(status_), body(std::move(body_)) {}
    static DoubleReply never() {
        DoubleReply r;
        r.hang = true;
        return r;
    }
    static DoubleReply held() {
        DoubleReply r;
        r.hold = true;
        return r;
    }
    static DoubleReply dropped() {
        DoubleReply r;
        r.drop = true;
        return r;
    }

    int status = 200;
    QByteArray body;
    bool hang = false;
    bool hold = false;
    bool drop = false;
    QByteArray location;  // a Location header when not empty
};

// A PC the double knows in its working mode.
struct DoubleDevice {
    QString id, code, name, token;
    bool active = true;
    std::optional<QString> lastSeen;
};

// A sync server on 127.0.0.1 and a free port for tests. By default it acts
// as a small fixed server: join and connect hand out `token`, pull pages
// through `rows` (cursor = position after the page), push records each
// batch and answers the bare value true, devices lists `devicesList`, code
// returns `nextCode`. A hook may answer any request instead.
//
// With `working` set it is a server for several PCs: connect and join
// register PCs with tokens of their own, push stores each row (a later
// updated_at replaces the stored row and gives it a new place), pull pages
// the stored rows by place, the codes of /api/devices/code work once for a
// join, and a blocked PC is refused with `blockedText`. With
// `keepsLastPushed` also set, push stores every row as it comes, older or
// not, so a row holds the values last pushed for it.
class SyncServerDouble : public QAbstractHttpServer {
public:
    SyncServerDouble();
    ~SyncServerDouble() override;

    bool working = false;
    bool keepsLastPushed = false;
    QList<DoubleDevice> devices;
    // Each row the working server stored, as "table/id", in order.
    QStringList storedLog;
    QString blockedText = QStringLiteral("This PC has been blocked on the server.");
    // The rows the working server holds now, by "table/id".
    QHash<QString, QJsonObject> storedRows() const;
    // Sends the answers that held replies keep back; returns how many.
    int release();
    int heldCount() const { return int(held_.size()); }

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
    DoubleReply answerWorking(const SeenRequest& r);
    struct Held;
    struct Stored {
        qint64 place = 0;
        QString updatedAt;
        QJsonObject entry;  // {table, row}
    };
    quint16 port_ = 0;
    std::vector<std::unique_ptr<Held>> held_;
    QHash<QString, Stored> stored_;
    QMap<qint64, QString> places_;  // place -> "table/id"
    qint64 nextPlace_ = 1;
    QStringList codes_;  // codes not used yet
    int issued_ = 0;
};

// A JSON body as the double writes it.
QByteArray jsonBody(const QJsonValue& value);
