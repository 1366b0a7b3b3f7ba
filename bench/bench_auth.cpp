// One password verification at the real round count, beside OpenSSL's own
// PBKDF2 call doing the same derivation, so the ratio of the two medians is
// the overhead of Auth::verify.
#include "data/auth.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <QByteArray>

namespace {

// Times Auth::verify and a bare PBKDF2 call on the same password, salt and round count. Both take
// their input from storedHash, which makes the hash once, before the timed loop of whichever
// benchmark runs first.
const QString kPassword = QStringLiteral("counter-PC-7 secret");

// The round count is set before hashing, so the stored hash is made with the same count that
// BM_OpenSslPbkdf2 passes.
const QString& storedHash() {
    static const QString h = [] {
        Auth::setIterations(Auth::defaultIterations);
        return Auth::hash(kPassword);
    }();
    return h;
}

void BM_AuthVerify(benchmark::State& state) {
    const QString& stored = storedHash();
    for (auto _ : state) {
        const bool ok = Auth::verify(kPassword, stored);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("hash did not verify");
    }
}

void BM_OpenSslPbkdf2(benchmark::State& state) {
    const QStringList parts = storedHash().split('$');
    // The third '$'-separated field holds the salt in base64.
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray pass = kPassword.toUtf8();
    // 32 bytes is one SHA-256 output; a longer key would need a second PBKDF2 block and double the
    // work.
    unsigned char key[32];
    for (auto _ : state) {
        const int ok = PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                                         reinterpret_cast<const unsigned char*>(salt.constData()),
                                         int(salt.size()), Auth::defaultIterations, EVP_sha256(),
                                         sizeof key, key);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(key);
    }
}

}  // namespace

BENCHMARK(BM_OpenSslPbkdf2)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AuthVerify)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
