/*
 * Stores this PC's settings as key and value pairs and derives the unit, its godam, document
 * numbers and barcodes from them. The counters are settings too, under keys that start with seq_,
 * and are read, raised and written back inside one transaction. The unit_id setting must exist
 * before the godam or a barcode can be asked for, and device_code before any number is given out;
 * without them the calls throw.
 */
#include "app_db.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {

// A character's place is its value: digits are 0 to 9, A is 10 and Z is 35. barcodePrefix() counts
// on this order.
const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// Counters are kept as decimal text; anything else is a broken store.
qint64 counterValue(const QString& key, const std::optional<QString>& value) {
    // A counter that was never stored reads as 0, so its first number is 1.
    if (!value) return 0;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const qint64 n = value->toLongLong(&ok);
    // Both tests are needed: toLongLong() alone would accept "-5" or "+5", and the pattern alone
    // would accept more digits than a qint64 holds.
    if (!ok || !digits.match(*value).hasMatch())
        throw std::runtime_error(("The counter " + key + " holds no number: " + *value).toStdString());
    return n;
}

}  // namespace

std::optional<QString> AppDb::setting(const QString& key) {
    const QVariant v = scalar(QStringLiteral("SELECT value FROM local_settings WHERE key = ?"), {key});
    // The value column is NOT NULL, so a null here means that the key has no row.
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

void AppDb::setSetting(const QString& key, const QString& value) {
    tx([&] {
        // No columns are named, so the values rely on the table's order: key, then value.
        exec(QStringLiteral("INSERT INTO local_settings VALUES (?, ?) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
             {key, value});
    });
}

void AppDb::removeSetting(const QString& key) {
    tx([&] { exec(QStringLiteral("DELETE FROM local_settings WHERE key = ?"), {key}); });
}

bool AppDb::isReady() { return setting(QStringLiteral("unit_id")).has_value(); }

QString AppDb::unitId() {
    const auto unit = setting(QStringLiteral("unit_id"));
    if (!unit) throw AppError("Please set up the unit first.");
    return *unit;
}

QString AppDb::godamId() {
    const QString unit = unitId();
    // Rows made in the same microsecond keep a fixed order through their id.
    const QVariant id = scalar(QStringLiteral("SELECT id FROM locations WHERE unit_id = ? AND kind = 'godam' "
                                              "ORDER BY created_at, id LIMIT 1"),
                               {unit});
    if (id.isNull()) throw std::runtime_error("This unit has no godam.");
    return id.toString();
}

QString AppDb::nextDocNo(const QString& prefix) {
    // Each prefix has its own counter. With prefix INV, device code A and a stored 41, the result
    // is INV-A-00042. Padding only fills up to five digits, so 100000 is written in full.
    return tx([&] {
        const auto device = setting(QStringLiteral("device_code"));
        if (!device) throw std::runtime_error("This PC has no device code.");
        const QString key = QStringLiteral("seq_") + prefix;
        const qint64 next = counterValue(key, setting(key)) + 1;
        // setSetting() calls tx() again inside this transaction, so tx() has to allow nesting.
        setSetting(key, QString::number(next));
        return prefix + '-' + *device + '-' + QString::number(next).rightJustified(5, QLatin1Char('0'));
    });
}

QString AppDb::nextBarcode() {
    return tx([&] {
        const QString prefix = barcodePrefix();
        const QString unit = unitId();
        const QString key = QStringLiteral("seq_barcode");
        qint64 n = counterValue(key, setting(key));
        QString code;
        // A barcode typed by hand may already carry a number this counter
        // would give: step over it rather than hand out a duplicate.
        do {
            // With 12 stored and number 13 already on a variant of this unit, the loop ends at 14.
            ++n;
            code = prefix + QString::number(n).rightJustified(6, QLatin1Char('0'));
        } while (!query(QStringLiteral("SELECT 1 FROM variants WHERE unit_id = ? AND barcode = ? "
                                       "AND barcode IS NOT NULL LIMIT 1"),
                        {unit, code})
                      .isEmpty());
        // Stores the number settled on, so the ones stepped over are not tried again next time.
        setSetting(key, QString::number(n));
        return code;
    });
}

QString AppDb::barcodePrefix() {
    const auto device = setting(QStringLiteral("device_code"));
    if (!device) throw std::runtime_error("This PC has no device code.");
    static const QRegularExpression shape(QStringLiteral("^[A-Z][A-Z0-9]?$"));
    if (!shape.match(*device).hasMatch())
        throw std::runtime_error(("Not a device code: " + *device).toStdString());
    // The pattern above makes the first character a letter, so first - 10 runs from 0 to 25. A
    // missing second character counts as 0 and a present one as 1 to 36, hence the 37: A gives
    // 001, A0 gives 002, B7 gives 37 + 8 + 1 = 046 and ZZ gives 962. Each code thus has its own
    // prefix of exactly three digits.
    const qsizetype first = kAlphabet.indexOf(device->at(0));
    const qsizetype second = device->size() > 1 ? kAlphabet.indexOf(device->at(1)) + 1 : 0;
    const qsizetype number = (first - 10) * 37 + second + 1;
    return QString::number(number).rightJustified(3, QLatin1Char('0'));
}
