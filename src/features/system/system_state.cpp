/*
 * Builds the texts and file names that the backup, restore, PC list and sync screens show. The
 * functions share no state and need no order of calls: each takes plain values and returns a
 * finished result. Wording for points in time is left to ago and showStamp, so the code here only
 * decides which sentences appear.
 */
#include "system_state.h"

#include "core/format.h"

#include <QFileInfo>
#include <algorithm>

QString backupSuggestedName(const QDateTime& local) {
    const QTime t = local.time();
    // The minute's fixed two digits keep the unpadded hour readable: 905 is 9:05 and 1105 is
    // 11:05.
    return QStringLiteral("Velmora_") + isoDate(local) + u'_' + QString::number(t.hour()) +
           QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) + QStringLiteral(".db");
}

QString withBackupSuffix(const QString& path) {
    // Lower case serves the test only, so "Shop.DB" comes back untouched, while an empty path
    // would become ".db".
    if (path.toLower().endsWith(QStringLiteral(".db"))) return path;
    return path + QStringLiteral(".db");
}

QString restoreQuestion(const BackupInfo& info, bool noUnit, bool connected) {
    QString text = QStringLiteral("Unit: ") + info.unit + QStringLiteral("   (PC ") + info.pc +
                   QStringLiteral(")\nLast entry in it: ") + ago(info.lastEntry) + QStringLiteral("\n\n");
    if (noUnit)
        text += QStringLiteral("Use this only when the old PC ") + info.pc + QStringLiteral(" is no longer in use.");
    else
        text += QStringLiteral(
            "Everything on this PC will be replaced by this backup. A copy of the present data is saved first.");
    if (connected) text += QStringLiteral("\n\nEntries already sent to the server will come back from it.");
    return text;
}

QString restoredMessage(const std::optional<QString>& safetyCopy, const QString& keptOut) {
    QString text = QStringLiteral("Backup restored. Please log in.");
    if (safetyCopy) text += QStringLiteral("\nOld data saved as ") + QFileInfo(*safetyCopy).fileName();
    if (!keptOut.isEmpty()) text += QLatin1Char('\n') + keptOut;
    return text;
}

DeviceLine deviceLine(const QJsonObject& device, const std::optional<QString>& thisDeviceId) {
    DeviceLine line;
    line.id = device.value(QStringLiteral("id")).toString();
    line.badge = device.value(QStringLiteral("device_code")).toString();
    const QString name = device.value(QStringLiteral("pc_name")).toString();
    // Needs the badge set above, which stands in when the name is missing, empty or not a string.
    line.title = name.isEmpty() ? QStringLiteral("PC ") + line.badge : name;
    // Only JSON true allows a PC; anything else counts as blocked.
    line.active = device.value(QStringLiteral("is_active")) == QJsonValue(true);
    // A missing or null time is not a string, and so reads "Never".
    const QJsonValue seen = device.value(QStringLiteral("last_seen_at"));
    line.subtitle = (line.active ? QString() : QStringLiteral("Blocked  \u2022  ")) + QStringLiteral("Last sent: ") +
                    (seen.isString() ? showStamp(seen.toString()) : QStringLiteral("Never"));
    // An empty id matches nothing, so a device sent without one is not marked as this PC.
    line.thisPc = thisDeviceId && !line.id.isEmpty() && line.id == *thisDeviceId;
    return line;
}

QString syncStateText(const std::optional<QString>& lastSync, qint64 waiting) {
    return QStringLiteral("Last sync: ") + ago(lastSync) + QString(5, u' ') +
           (waiting != 0 ? QString::number(waiting) + QStringLiteral(" changes waiting to be sent.")
                         : QStringLiteral("Everything is sent."));
}

QString queueProgressText(qint64 done, qint64 total) {
    // Before anything is counted.
    if (total <= 0) return QStringLiteral("Preparing the data for the server...");
    // Multiplying before dividing keeps the fraction: 7 of 9 gives 700 / 9 = 77. The cap holds the
    // result at 100 if done overtakes total.
    return QStringLiteral("Preparing the data for the server: ") + QString::number(std::min(done, total) * 100 / total) +
           QStringLiteral("%");
}
