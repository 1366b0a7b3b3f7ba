#pragma once
#include "app_db.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// One HTTP request as the sync client builds it.
struct HttpRequest {
    QByteArray method;  // "GET" or "POST"
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;  // sent only with POST
};

// How one exchange ended. A server that answered at all (whatever its
// status) is an answer; the other kinds are failures of the exchange.
struct HttpResult {
    enum Kind { answer, socketFailure, tlsFailure, connectionLost, timedOut, otherFailure };
    Kind kind = answer;
    int status = 0;
    QByteArray body;
    QString errorText;  // for otherFailure: the transport's own text
};

// The transport the sync client sends through; tests replace it.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Sends the request without blocking; `done` runs once on the event loop.
    virtual void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) = 0;
};

// The transport on QNetworkAccessManager: a manager of its own per exchange,
// a limit on the connection attempt and one on the whole exchange, no
// redirects followed (the bearer token must not travel to another address),
// and the manager with its connections dropped when the exchange ends.
class QtHttpTransport : public HttpTransport {
public:
    static constexpr int kConnectMs = 8000;
    static constexpr int kOverallMs = 60000;

    explicit QtHttpTransport(int connectMs = kConnectMs, int overallMs = kOverallMs)
        : connectMs_(connectMs), overallMs_(overallMs) {}
    void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) override;

private:
    int connectMs_;
    int overallMs_;
};

// A JSON object whose members keep the order they were added in, encoded
// as compact UTF-8 JSON (QJsonObject sorts its keys).
class OrderedJson {
public:
    OrderedJson& add(const QString& key, const QJsonValue& value);
    // A member whose value is already encoded JSON text.
    OrderedJson& addRaw(const QString& key, const QByteArray& json);
    QByteArray encode() const;

private:
    QByteArray text_;
};

// The JSON text of one value (also of a bare scalar).
QByteArray jsonText(const QJsonValue& value);
// The JSON value of a stored column value: text, integer, number or null.
QJsonValue jsonOfColumn(const QVariant& value);
// The value a JSON member is stored as: integral numbers as qint64.
QVariant columnOfJson(const QJsonValue& value);

// One exchange with the unit's sync server: request, answer, and the
// sentence of every way it can fail.
class SyncClient {
public:
    using Done = std::function<void(std::exception_ptr error, const QJsonValue& value)>;

    SyncClient(AppDb& db, std::shared_ptr<HttpTransport> transport);

    // Sends method to base + path (the stored server_url when no base is
    // given). The bearer token is the given one, else the stored one when
    // no base is given. `done` gets the decoded JSON value of a 200 answer,
    // or an AppError with the sentence of the failure, or another error.
    void call(const QByteArray& method, const QString& path, const std::optional<QString>& base,
              const std::optional<QByteArray>& body, const std::optional<QString>& token, Done done);

    // The stored base address scheme://host[:port] of a typed address.
    static QString cleanUrl(const QString& address);

    static QString tooManyText();
    static QString unreachableText();
    static QString tlsText();
    static QString lostText();
    static QString notAnsweringText();
    static QString notVelmoraText(int status);

private:
    AppDb& db_;
    std::shared_ptr<HttpTransport> transport_;
};
