/*
 * Turns one request to the sync server into one HTTP exchange, and the way it ends into either a
 * JSON value or an exception. SyncClient::call() builds the request from the stored settings or
 * from the given base and token, hands it to the transport and translates the HttpResult that
 * comes back. QtHttpTransport::send() runs the exchange under two timers and sorts its end into
 * one of the HttpResult kinds. The JSON helpers write members in the order given and convert
 * between stored column values and JSON values. Nothing here retries: a failure goes to the
 * caller's callback.
 */
#include "sync_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <stdexcept>

namespace {

// Reached for the errors isConnectionError() accepts and for replies without an HTTP status, so
// the proxy errors from 101 up matter here although they are not below 100. The kind chosen here
// decides which sentence SyncClient::call() reports; an error not listed becomes otherFailure,
// which carries Qt's own text instead.
HttpResult::Kind failureKind(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpResult::socketFailure;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpResult::tlsFailure;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProtocolFailure:
        return HttpResult::connectionLost;
    default:
        return HttpResult::otherFailure;
    }
}

// Errors below 100 are failures of the connection itself; the others come
// with an HTTP status and are answers.
bool isConnectionError(QNetworkReply::NetworkError e) {
    // ProtocolFailure is named apart because its value lies above 100, like the errors made from a
    // status. A 404, by contrast, gives ContentNotFoundError (203), so send() goes on to report an
    // answer with status 404.
    return e != QNetworkReply::NoError && (e < 100 || e == QNetworkReply::ProtocolFailure);
}

// The value of an answer; none for an empty or invalid body. Wrapping the
// text in a list lets a bare scalar such as `true` through.
std::optional<QJsonValue> parseAnswer(const QByteArray& body) {
    QJsonParseError err;
    // The body true becomes [true] and yields true. An empty body becomes [], whose size 0 is
    // refused below, and 1,2 becomes [1,2], whose size 2 is refused as well.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return std::nullopt;
    return doc.array().at(0);
}

}  // namespace

// The reply and both timers are children of the manager, and the finished handler is the one place
// that frees them and calls done. A timer that runs out therefore just aborts the reply and leaves
// the rest to that handler.
void QtHttpTransport::send(const HttpRequest& request, std::function<void(const HttpResult&)> done) {
    auto* nam = new QNetworkAccessManager;
    // With redirects left alone, a 3xx status comes back as an answer, and call() treats it like
    // any other status that is not 200.
    nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& h : request.headers) req.setRawHeader(h.first, h.second);
    QNetworkReply* reply = request.method == "GET" ? nam->get(req) : nam->sendCustomRequest(req, request.method, request.body);

    // Shared by the timer handlers and the finished handler. The first two flags tell which limit
    // caused an abort, the third that the result was already delivered.
    struct State {
        bool overall = false;
        bool connect = false;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    auto* overall = new QTimer(nam);
    overall->setSingleShot(true);
    auto* connecting = new QTimer(nam);
    connecting->setSingleShot(true);
    QObject::connect(overall, &QTimer::timeout, reply, [state, reply] {
        // Set before abort(), because aborting makes the reply emit finished, and the handler of
        // that signal reads the flag.
        state->overall = true;
        reply->abort();
    });
    // The connection attempt (name look-up, connect, TLS handshake) has its
    // own shorter limit; it ends once the connection is made, which the
    // manager tells by the handshake's end or the first bytes written to
    // it, not when the whole request has gone out (a large body on a slow
    // link takes longer than the limit).
    QObject::connect(connecting, &QTimer::timeout, reply, [state, reply] {
        state->connect = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::encrypted, connecting, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::uploadProgress, connecting, [connecting](qint64 sent, qint64) {
        // A progress report with nothing sent yet does not show that a connection exists, so it
        // leaves the limit running.
        if (sent > 0) connecting->stop();
    });
    // A GET has no body whose progress could be reported; over plain http this signal is what ends
    // the connection limit for it.
    QObject::connect(reply, &QNetworkReply::requestSent, connecting, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::finished, nam, [state, reply, nam, overall, connecting, done = std::move(done)] {
        if (state->done) return;
        state->done = true;
        overall->stop();
        connecting->stop();
        HttpResult r;
        const QNetworkReply::NetworkError e = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The limits are looked at before the reply's error: an abort leaves
        // OperationCanceledError, which failureKind() would turn into otherFailure.
        if (state->overall) {
            r.kind = HttpResult::timedOut;
        } else if (state->connect) {
            r.kind = HttpResult::socketFailure;
        } else if (isConnectionError(e) || !status.isValid()) {
            // A reply that ended without an error but also without a status brought no HTTP
            // answer, so it counts as a lost connection.
            r.kind = e == QNetworkReply::NoError ? HttpResult::connectionLost : failureKind(e);
            r.errorText = reply->errorString();
        } else {
            // Statuses such as 404 or 500 end here too. The body is read now because the reply is
            // about to be deleted.
            r.kind = HttpResult::answer;
            r.status = status.toInt();
            r.body = reply->readAll();
        }
        reply->deleteLater();
        // No connection outlives the exchange.
        nam->clearConnectionCache();
        nam->deleteLater();
        // Called last, when this exchange is finished with its own objects; done may start the
        // next exchange at once, which gets a manager of its own.
        done(r);
    });
    overall->start(overallMs_);
    connecting->start(connectMs_);
}

OrderedJson& OrderedJson::add(const QString& key, const QJsonValue& value) { return addRaw(key, jsonText(value)); }

// The text holds the members without the outer braces, so it is empty just until the first member
// and the comma test needs no counter. The given json is appended unchecked and must be one
// complete JSON value; a key added twice would appear twice.
OrderedJson& OrderedJson::addRaw(const QString& key, const QByteArray& json) {
    if (!text_.isEmpty()) text_ += ',';
    text_ += jsonText(QJsonValue(key));
    text_ += ':';
    text_ += json;
    return *this;
}

QByteArray OrderedJson::encode() const { return QByteArray("{") + text_ + QByteArray("}"); }

// The value is encoded as a list of one and the two brackets are cut off: a text x gives ["x"],
// then "x". This relies on the compact form, which puts no white space around the brackets.
QByteArray jsonText(const QJsonValue& value) {
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

// A bool goes out as 1 or 0, the same form columnOfJson() gives a JSON true or false. Types not
// listed are sent as their text.
QJsonValue jsonOfColumn(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonValue(value.toDouble());
    default:
        return QJsonValue(value.toString());
    }
}

QVariant columnOfJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return qint64(value.toBool() ? 1 : 0);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong) return v;
        return value.toDouble();
    }
    default:
        throw std::runtime_error("A pulled column holds a list or an object.");
    }
}

// The database is held by reference and must outlive the client.
SyncClient::SyncClient(AppDb& db, std::shared_ptr<HttpTransport> transport)
    : db_(db), transport_(std::move(transport)) {}

QString SyncClient::tooManyText() { return QStringLiteral("Too many attempts. Please wait one minute."); }
QString SyncClient::unreachableText() {
    return QStringLiteral("Server not reachable. Check the network and that the server PC is on.");
}
QString SyncClient::tlsText() { return QStringLiteral("Secure connection to the server failed."); }
QString SyncClient::lostText() { return QStringLiteral("The connection to the server was lost."); }
QString SyncClient::notAnsweringText() { return QStringLiteral("The server is not answering."); }
QString SyncClient::notVelmoraText(int status) {
    return QStringLiteral("This address did not answer like a Velmora server (") + QString::number(status) +
           QStringLiteral(").");
}

// Every outcome goes through done, also a failure to build the request. In that case done runs
// before call() returns, so a caller must have its own state in order before calling.
void SyncClient::call(const QByteArray& method, const QString& path, const std::optional<QString>& base,
                      const std::optional<QByteArray>& body, const std::optional<QString>& token, Done done) {
    HttpRequest req;
    try {
        // With no stored address the URL is the bare path, which has no host and is refused below.
        const QString address = base ? *base : db_.setting(QStringLiteral("server_url")).value_or(QString());
        req.method = method;
        req.url = QUrl(address + path, QUrl::StrictMode);
        if (!req.url.isValid() || req.url.host().isEmpty())
            throw AppError(QStringLiteral("The server address is not correct. Example: 192.168.1.10"));
        std::optional<QString> bearer = token;
        // The stored token is left out when a base is given, so it goes to no server but the
        // stored one. A connect request, which passes a base and no token, carries no
        // Authorization header.
        if (!bearer && !base) bearer = db_.setting(QStringLiteral("server_token"));
        if (bearer) req.headers.append(qMakePair(QByteArray("Authorization"), QByteArray(QByteArray("Bearer ") + bearer->toUtf8())));
        req.headers.append(qMakePair(QByteArray("X-Schema"), QByteArray("1")));
        if (method == "POST") {
            req.body = body ? *body : QByteArray("{}");
            req.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
            req.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray(QByteArray::number(req.body.size()))));
        }
    } catch (...) {
        done(std::current_exception(), QJsonValue());
        return;
    }
    // The callback captures done but not the client, so an answer that arrives after the client is
    // gone touches none of its members.
    transport_->send(req, [done = std::move(done)](const HttpResult& r) {
        std::exception_ptr error;
        QJsonValue value;
        switch (r.kind) {
        case HttpResult::socketFailure: error = std::make_exception_ptr(AppError(unreachableText())); break;
        case HttpResult::tlsFailure: error = std::make_exception_ptr(AppError(tlsText())); break;
        case HttpResult::connectionLost: error = std::make_exception_ptr(AppError(lostText())); break;
        case HttpResult::timedOut: error = std::make_exception_ptr(AppError(notAnsweringText())); break;
        case HttpResult::otherFailure:
            // Not an AppError, since the text comes from the transport and is no sentence written
            // for the user; listeners of a sync see it behind "Sync failed: ".
            error = std::make_exception_ptr(std::runtime_error(r.errorText.toStdString()));
            break;
        case HttpResult::answer: {
            const std::optional<QJsonValue> parsed = parseAnswer(r.body);
            // A 200 whose body is not one JSON value falls through to the last branch and is
            // reported with the status 200. The 429 test comes before the look at the body, so its
            // own sentence wins over an error text the server may have sent.
            if (r.status == 200 && parsed) {
                value = *parsed;
            } else if (r.status == 429) {
                error = std::make_exception_ptr(AppError(tooManyText()));
            } else if (parsed && parsed->isObject() && parsed->toObject().value(QStringLiteral("error")).isString()) {
                error = std::make_exception_ptr(
                    AppError(parsed->toObject().value(QStringLiteral("error")).toString()));
            } else {
                error = std::make_exception_ptr(AppError(notVelmoraText(r.status)));
            }
            break;
        }
        }
        done(error, value);
    });
}

// Keeps scheme, host and port and drops the rest, such as a typed path, because call() appends its
// own path, starting with a slash, directly to the result.
QString SyncClient::cleanUrl(const QString& address) {
    QString a = address.trimmed();
    if (a.isEmpty()) throw AppError(QStringLiteral("Enter the server address."));
    // Done before parsing: in a typed name:8080 the part before the colon would otherwise be taken
    // for the scheme.
    if (!a.contains(QStringLiteral("://"))) a.prepend(QStringLiteral("http://"));
    const QUrl url(a, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw AppError(QStringLiteral("The server address is not correct. Example: 192.168.1.10"));
    // host() drops the brackets of an IPv6 address.
    QString host = url.host(QUrl::FullyEncoded);
    // Without brackets the colons of the host would run into the one that starts the port.
    if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
    int port = url.port(-1);
    if ((scheme == QLatin1String("http") && port == 80) || (scheme == QLatin1String("https") && port == 443)) port = -1;
    QString out = scheme + QStringLiteral("://") + host;
    if (port >= 0)
        out += QLatin1Char(':') + QString::number(port);
    else if (scheme == QLatin1String("http"))
        out += QStringLiteral(":5090");
    return out;
}
