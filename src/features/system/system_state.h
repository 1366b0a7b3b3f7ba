#pragma once
#include "data/backup.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// What the backup screen and the restore flow compute, kept free of widgets.

// The name offered for a manual backup made at that local time:
// "Velmora_2026-12-26_905.db" at 09:05 (hour without a leading zero,
// minute with two digits).
QString backupSuggestedName(const QDateTime& local);

// The chosen save path with ".db" appended unless it already ends in ".db"
// in any case.
QString withBackupSuffix(const QString& path);

// The question asked before a restore: what the backup holds, then the
// warning for a PC without a unit or the note about the replaced data, and
// for a connected PC the note about entries coming back from the server.
QString restoreQuestion(const BackupInfo& info, bool noUnit, bool connected);

// The message after a restore, naming the safety copy's file when one was
// written, then the notice of entries left out of the totals (kept_out.h)
// when there is one.
QString restoredMessage(const std::optional<QString>& safetyCopy, const QString& keptOut = QString());

// One row of the unit's PCs as the PCs card shows it.
struct DeviceLine {
    QString id;
    QString badge;     // the device code
    QString title;     // its PC name, or "PC " + code when it has none
    QString subtitle;  // "Blocked  •  " when blocked, then the last time it sent
    bool active = false;
    bool thisPc = false;
};

// A device of the server's list; thisDeviceId is this PC's device_id.
DeviceLine deviceLine(const QJsonObject& device, const std::optional<QString>& thisDeviceId);

// "Last sync: <when>     <n> changes waiting to be sent." or "... Everything
// is sent.".
QString syncStateText(const std::optional<QString>& lastSync, qint64 waiting);

// What the connect card shows while every row is queued for the server, in
// whole percents of the steps (old entries removed, rows queued):
// "Preparing the data for the server: 45%", or "Preparing the data for the
// server..." before anything is counted.
QString queueProgressText(qint64 done, qint64 total);
