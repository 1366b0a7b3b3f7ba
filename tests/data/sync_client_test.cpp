/*
 * Drives the sync client through whole exchanges and checks the value or the sentence the user
 * gets at the end. Most tests send real HTTP to a server double or to bare local sockets; one
 * swaps in a transport with prepared results to reach failures that are hard to stage. The client
 * answers through a callback, so waitFor runs an event loop until it fires and turns the answer
 * into an Outcome that can be compared. Address cleaning and the JSON helpers are tested directly,
 * without an exchange.
 */
#include "data/sync_client.h"

#include "support/sync_server_double.h"
#include "support/temp_db.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this through QString's own namespace, the global one, so it has to stay outside
// the unnamed namespace below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// What one exchange ended with: the value, or the error's text and whether
// it was an AppError.
struct Outcome {
    // Stays false when no answer came before waitFor gave up, which would otherwise look like a
    // success with an empty value.
    bool done = false;
    QJsonValue value;
    std::optional<QString> appError;
    std::optional<QString> otherError;
};

// Starts an exchange and blocks until its callback has run, for at most 30 seconds.
Outcome waitFor(const std::function<void(SyncClient::Done)>& start) {
    Outcome out;
    QEventLoop loop;
    start([&](std::exception_ptr e, const QJsonValue& v) {
        out.done = true;
        out.value = v;
        if (e) {
            try {
                // Rethrowing is how an exception_ptr is opened. Handlers are tried in order, so
                // AppError stays first to get its text into appError even where it also counts as
                // a std::exception.
                std::rethrow_exception(e);
            } catch (const AppError& a) {
                out.appError = a.message();
            } catch (const std::exception& x) {
                out.otherError = QString::fromStdString(x.what());
            }
        }
        loop.quit();
    });
    // The callback may already have run inside start. A quit() before exec() has no effect, so
    // entering the loop then would sit out the whole 30 seconds.
    if (!out.done) {
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return out;
}

class SyncClientTest : public ::testing::Test {
protected:
    TempDb temp;
    SyncServerDouble server;
    // Declared after the database and the server, so it is destroyed before them.
    SyncClient client{*temp, std::make_shared<QtHttpTransport>()};

    // Without a base the client falls back to the stored address and token; with one, only the
    // token passed here is used.
    Outcome call(const QByteArray& method, const QString& path, const std::optional<QString>& base,
                 const std::optional<QByteArray>& body = {}, const std::optional<QString>& token = {}) {
        return waitFor([&](SyncClient::Done d) { client.call(method, path, base, body, token, std::move(d)); });
    }
};

TEST(CleanUrl, TurnsTypedAddressesIntoBaseAddresses) {
    const struct {
        const char* typed;
        const char* base;
    } cases[] = {
        {"192.168.1.10", "http://192.168.1.10:5090"},
        {"  http://192.168.1.10:8080/api  ", "http://192.168.1.10:8080"},
        {"https://10.0.0.5", "https://10.0.0.5"},
        {"http://10.0.0.5:80", "http://10.0.0.5:5090"},
        {"https://10.0.0.5:443/x?y=1#z", "https://10.0.0.5"},
        {"https://10.0.0.5:8443", "https://10.0.0.5:8443"},
        {"http://user:pw@server.local/path", "http://server.local:5090"},
        {"HTTP://Server.Local", "http://server.local:5090"},
        {"[::1]:8080", "http://[::1]:8080"},
        {"http://[fe80::1]", "http://[fe80::1]:5090"},
    };
    for (const auto& c : cases) EXPECT_EQ(SyncClient::cleanUrl(QString::fromUtf8(c.typed)), QString::fromUtf8(c.base)) << c.typed;
}

TEST(CleanUrl, RefusesBlankAndWrongAddresses) {
    const QString wrong = QStringLiteral("The server address is not correct. Example: 192.168.1.10");
    const struct {
        const char* typed;
        QString error;
    } cases[] = {
        {"", QStringLiteral("Enter the server address.")},
        {"   \t ", QStringLiteral("Enter the server address.")},
        {"ftp://192.168.1.10", wrong},
        {"http://", wrong},
        {"http://exa mple", wrong},
        {"192.168.1.10:port", wrong},
    };
    for (const auto& c : cases) {
        try {
            SyncClient::cleanUrl(QString::fromUtf8(c.typed));
            // Without this a call that throws nothing would pass unnoticed. It is not fatal, so
            // the remaining addresses are still tried.
            ADD_FAILURE() << "accepted " << c.typed;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.error) << c.typed;
        }
    }
}

TEST_F(SyncClientTest, MapsEveryAnswerToItsValueOrSentence) {
    // A case has either a value or an error. The server's own sentence is used when error is a
    // string; with the number 42 the general sentence appears, with the status in brackets. A 429
    // has a fixed sentence that wins over the server's text.
    const struct {
        int status;
        QByteArray body;
        std::optional<QJsonValue> value;
        QString error;
    } cases[] = {
        {200, R"({"token":"t"})", QJsonValue(QJsonObject{{"token", "t"}}), {}},
        {200, "true", QJsonValue(true), {}},
        {200, "[1,2]", QJsonValue(QJsonArray{1, 2}), {}},
        {200, "", std::nullopt, "This address did not answer like a Velmora server (200)."},
        {200, "not json", std::nullopt, "This address did not answer like a Velmora server (200)."},
        {200, "1, 2", std::nullopt, "This address did not answer like a Velmora server (200)."},
        {403, R"({"error":"This PC is blocked."})", std::nullopt, "This PC is blocked."},
        {404, R"({"error":42})", std::nullopt, "This address did not answer like a Velmora server (404)."},
        {500, "<html><body>Internal error</body></html>", std::nullopt,
         "This address did not answer like a Velmora server (500)."},
        {429, R"({"error":"Slow down."})", std::nullopt, "Too many attempts. Please wait one minute."},
        // A redirect is not followed: the token must not travel elsewhere.
        {302, "", std::nullopt, "This address did not answer like a Velmora server (302)."},
    };
    for (const auto& c : cases) {
        server.hook = [&](const SeenRequest& r) {
            DoubleReply reply{c.status, c.body};
            // The second condition ends the chain: a client that did follow the redirect would get
            // a reply without a location there, not an endless loop, and the extra request would
            // show in the count below.
            if (c.status == 302 && r.path != QLatin1String("/api/elsewhere"))
                reply.location = (server.url() + QStringLiteral("/api/elsewhere")).toUtf8();
            return reply;
        };
        const Outcome out = call("GET", "/api/devices", server.url());
        ASSERT_TRUE(out.done) << c.status << " " << c.body.constData();
        if (c.value) {
            EXPECT_FALSE(out.appError) << out.appError.value_or(QString()).toStdString();
            EXPECT_EQ(out.value, *c.value) << c.body.constData();
        } else {
            // An empty optional never equals a string, so an exchange that wrongly succeeds fails
            // here too.
            EXPECT_EQ(out.appError, c.error) << c.status << " " << c.body.constData();
        }
    }
    // One request for each case: a followed redirect or a silent retry would raise the number.
    EXPECT_EQ(server.seen.size(), qsizetype(std::size(cases)));
}

TEST_F(SyncClientTest, SendsTheTokenOnlyWhereItBelongs) {
    // Address and token are stored first, so that a stored token slipping into the calls with an
    // explicit base would be seen.
    temp->setSetting("server_url", server.url());
    temp->setSetting("server_token", "stored-token");
    server.hook = [](const SeenRequest&) { return DoubleReply{200, "{}"}; };
    // With a base and no token (connect, join): no Authorization.
    call("POST", "/api/join", server.url(), QByteArray(R"({"code":"X"})"));
    // With a base and a token (a join's pulls): that token.
    call("GET", "/api/sync/pull?since=0&limit=2000", server.url(), std::nullopt, QStringLiteral("new-token"));
    // Without a base: the stored address and token.
    call("POST", "/api/devices/code", std::nullopt);
    ASSERT_EQ(server.seen.size(), 3);
    EXPECT_EQ(server.seen[0].authorization, QByteArray());
    EXPECT_EQ(server.seen[0].body, QByteArray(R"({"code":"X"})"));
    EXPECT_EQ(server.seen[1].authorization, QByteArray("Bearer new-token"));
    EXPECT_EQ(server.seen[1].method, QByteArray("GET"));
    EXPECT_EQ(server.seen[1].query.queryItemValue("since"), QStringLiteral("0"));
    EXPECT_EQ(server.seen[1].body, QByteArray());
    EXPECT_EQ(server.seen[2].authorization, QByteArray("Bearer stored-token"));
    // A POST without a body is sent as an empty JSON object, whereas the GET above carries no body
    // at all.
    EXPECT_EQ(server.seen[2].body, QByteArray("{}"));
    for (const SeenRequest& r : server.seen) EXPECT_EQ(r.schema, QByteArray("1")) << r.path.toStdString();
    EXPECT_EQ(server.seen[0].contentType, QByteArray("application/json; charset=utf-8"));
}

TEST_F(SyncClientTest, NoTokenHeaderWhenNoneIsStored) {
    temp->setSetting("server_url", server.url());
    server.hook = [](const SeenRequest&) { return DoubleReply{200, "[]"}; };
    EXPECT_EQ(call("GET", "/api/devices", std::nullopt).value, QJsonValue(QJsonArray{}));
    ASSERT_EQ(server.seen.size(), 1);
    EXPECT_EQ(server.seen[0].authorization, QByteArray());
}

TEST(SyncClientNetwork, FailuresOfTheExchangeGetTheirSentences) {
    TempDb temp;
    // A port that nobody listens on.
    quint16 closedPort = 0;
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of this block, so
        // a connection to that port is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // A server that accepts and closes at once, and one that never answers.
    QTcpServer closer, silent;
    ASSERT_TRUE(closer.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&closer, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = closer.nextPendingConnection()) {
            // Waiting for the request before aborting makes sure the connection was up, so the
            // failure counts as lost and not as unreachable.
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->abort();
            });
        }
    });
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) held.append(s);
    });
    const auto at = [](quint16 port) { return QStringLiteral("http://127.0.0.1:") + QString::number(port); };
    const struct {
        QString base;
        QString error;
    } cases[] = {
        {at(closedPort), SyncClient::unreachableText()},
        {at(closer.serverPort()), SyncClient::lostText()},
        {at(silent.serverPort()), SyncClient::notAnsweringText()},
    };
    // A short overall limit stands in for the 60 seconds.
    SyncClient client(*temp, std::make_shared<QtHttpTransport>(QtHttpTransport::kConnectMs, 500));
    for (const auto& c : cases) {
        const Outcome out = waitFor([&](SyncClient::Done d) {
            client.call("POST", "/api/sync/push", c.base, QByteArray("{}"), QStringLiteral("t"), std::move(d));
        });
        ASSERT_TRUE(out.done) << c.base.toStdString();
        EXPECT_EQ(out.appError, c.error) << c.base.toStdString();
    }
    // The connection limit ends with the connection: a server that took the
    // request and is slow to answer runs into the overall limit instead.
    SyncClient quickConnect(*temp, std::make_shared<QtHttpTransport>(100, 800));
    const Outcome slow = waitFor([&](SyncClient::Done d) {
        quickConnect.call("GET", "/api/devices", at(silent.serverPort()), std::nullopt, std::nullopt, std::move(d));
    });
    EXPECT_EQ(slow.appError, SyncClient::notAnsweringText());
    // A push larger than the link takes in within the connection limit (the
    // server reads nothing, so the body stalls once the buffers are full):
    // connected all the same, it runs into the overall limit.
    QTcpServer stalled;
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&stalled, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = stalled.nextPendingConnection()) {
            // Qt then takes in at most one byte, so the system's buffers fill up and the sender
            // gets stuck.
            s->setReadBufferSize(1);
            held.append(s);
        }
    });
    const Outcome large = waitFor([&](SyncClient::Done d) {
        // 64 << 20 is 67,108,864 bytes, meant to be far more than the socket buffers hold.
        quickConnect.call("POST", "/api/sync/push", at(stalled.serverPort()), QByteArray(64 << 20, 'x'),
                          QStringLiteral("t"), std::move(d));
    });
    EXPECT_EQ(large.appError, SyncClient::notAnsweringText());
}

// A transport that ends every exchange the way it is told to.
class ScriptedTransport : public HttpTransport {
public:
    HttpResult result;
    // Calls back before send returns, so a client that passes the result straight on is finished
    // before waitFor reaches its loop.
    void send(const HttpRequest&, std::function<void(const HttpResult&)> done) override { done(result); }
};

TEST(SyncClientTransport, TransportFailuresBecomeSentencesOrPassOn) {
    TempDb temp;
    auto transport = std::make_shared<ScriptedTransport>();
    SyncClient client(*temp, transport);
    const struct {
        HttpResult::Kind kind;
        std::optional<QString> appError;
    } cases[] = {
        {HttpResult::socketFailure, SyncClient::unreachableText()},
        {HttpResult::tlsFailure, SyncClient::tlsText()},
        {HttpResult::connectionLost, SyncClient::lostText()},
        {HttpResult::timedOut, SyncClient::notAnsweringText()},
        {HttpResult::otherFailure, std::nullopt},
    };
    for (const auto& c : cases) {
        // The same message goes in with each kind. It may come out for otherFailure alone; the
        // four known kinds must replace it with their own sentence. Nothing is contacted, so the
        // address is never used.
        transport->result = HttpResult{c.kind, 0, {}, QStringLiteral("Protocol \"gopher\" is unknown")};
        const Outcome out = waitFor([&](SyncClient::Done d) {
            client.call("GET", "/api/devices", QStringLiteral("http://127.0.0.1:1"), std::nullopt, std::nullopt, std::move(d));
        });
        EXPECT_EQ(out.appError, c.appError) << int(c.kind);
        // An unknown failure is passed on as an ordinary exception with the transport's text, not
        // as an AppError.
        if (!c.appError) {
            EXPECT_EQ(out.otherError, QStringLiteral("Protocol \"gopher\" is unknown"));
        }
    }
}

TEST(OrderedJsonTest, KeepsMemberOrderAndEncodesColumnValues) {
    OrderedJson o;
    o.add("server_key", QStringLiteral("k \"1\"")).add("unit_id", QJsonValue(QJsonValue::Null)).add("schema", 1);
    // The members come out as they were added. Sorted by name, as QJsonObject keeps them, schema
    // would come first.
    EXPECT_EQ(o.encode(), QByteArray(R"({"server_key":"k \"1\"","unit_id":null,"schema":1})"));
    // The number does not fit in 32 bits and has to be written with all 13 digits, without an
    // exponent; the way back below must return it unchanged.
    EXPECT_EQ(jsonText(jsonOfColumn(QVariant(qint64(1234567890123)))), QByteArray("1234567890123"));
    EXPECT_EQ(jsonText(jsonOfColumn(QVariant(2.5))), QByteArray("2.5"));
    EXPECT_EQ(jsonText(jsonOfColumn(QVariant())), QByteArray("null"));
    EXPECT_EQ(columnOfJson(QJsonValue(qint64(1234567890123))), QVariant(qint64(1234567890123)));
    EXPECT_EQ(columnOfJson(QJsonValue(2.5)), QVariant(2.5));
    EXPECT_TRUE(columnOfJson(QJsonValue(QJsonValue::Null)).isNull());
}

}  // namespace
