// The texts that the backup screen and the restore flow compute.
#include "features/system/system_state.h"

#include "core/format.h"

#include <gtest/gtest.h>

namespace {

// The hour goes in as a bare number and the minute always as two digits, so 9:05 gives 905 and
// 0:07 gives 007, the hour 0 followed by 07.
TEST(SystemState, SuggestedBackupNameHasHourWithoutLeadingZero) {
    const struct {
        int h, m;
        const char* name;
    } cases[] = {
        {9, 5, "Velmora_2026-12-26_905.db"},
        {14, 30, "Velmora_2026-12-26_1430.db"},
        {0, 7, "Velmora_2026-12-26_007.db"},
        {23, 59, "Velmora_2026-12-26_2359.db"},
    };
    for (const auto& c : cases) {
        // The 41 seconds are set so that a name which let them in would differ from the expected
        // one.
        const QDateTime t(QDate(2026, 12, 26), QTime(c.h, c.m, 41));
        EXPECT_EQ(backupSuggestedName(t), QString::fromLatin1(c.name)) << c.h << ":" << c.m;
    }
}

// The suffix counts only at the very end and in either letter case, and one that is there stays as
// typed: .DB is kept, while .db.old and .dbx both get a further .db.
TEST(SystemState, SavePathGetsDbSuffixOnlyWhenMissing) {
    const struct {
        const char* chosen;
        const char* used;
    } cases[] = {
        {"/x/backup", "/x/backup.db"},
        {"/x/backup.DB", "/x/backup.DB"},
        {"/x/backup.Db", "/x/backup.Db"},
        {"/x/backup.db", "/x/backup.db"},
        {"/x/backup.db.old", "/x/backup.db.old.db"},
        {"/x/my.dbx", "/x/my.dbx.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withBackupSuffix(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.used)) << c.chosen;
}

TEST(SystemState, AgoIsNeverWithoutStampElseLocalDateAndTime) {
    EXPECT_EQ(ago(std::nullopt), "Never");
    // Built in local time and handed over as a UTC stamp, so the expected 02:05 PM holds in
    // whatever time zone the test runs.
    const QDateTime local(QDate(2026, 3, 7), QTime(14, 5));
    EXPECT_EQ(ago(local.toUTC().toString(Qt::ISODateWithMs)), "07-Mar-2026 02:05 PM");
}

TEST(SystemState, RestoreQuestionNamesBackupAndWarnsAsThePcNeeds) {
    // lastEntry stays unset here, which is why the head reads Never.
    BackupInfo info;
    // The tags must come back unchanged: the question is built as plain text, without escaping.
    info.unit = QStringLiteral("Star <b>Knits</b>");
    info.pc = QStringLiteral("B");
    const QString head = QStringLiteral("Unit: Star <b>Knits</b>   (PC B)\nLast entry in it: Never\n\n");
    const QString replaced = QStringLiteral(
        "Everything on this PC will be replaced by this backup. A copy of the present data is saved first.");
    const QString oldPc = QStringLiteral("Use this only when the old PC B is no longer in use.");
    const QString server = QStringLiteral("\n\nEntries already sent to the server will come back from it.");
    // The first flag swaps the sentence about replacing for the one about the old PC; the second
    // appends the server's sentence to either. The four calls cover each pairing.
    EXPECT_EQ(restoreQuestion(info, false, false), head + replaced);
    EXPECT_EQ(restoreQuestion(info, true, false), head + oldPc);
    EXPECT_EQ(restoreQuestion(info, false, true), head + replaced + server);
    EXPECT_EQ(restoreQuestion(info, true, true), head + oldPc + server);

    const QDateTime local(QDate(2026, 12, 1), QTime(9, 30));
    info.lastEntry = local.toUTC().toString(Qt::ISODateWithMs);
    EXPECT_TRUE(restoreQuestion(info, false, false).contains("\nLast entry in it: 01-Dec-2026 09:30 AM\n\n"));
}

TEST(SystemState, RestoredMessageNamesOnlyTheSafetyCopysFile) {
    EXPECT_EQ(restoredMessage(std::nullopt), "Backup restored. Please log in.");
    // Only the part after the last slash is shown, and the optional second argument gets a line of
    // its own.
    EXPECT_EQ(restoredMessage(QStringLiteral("/home/u/Velmora Backups/Velmora_before_restore_20261226090500.db")),
              "Backup restored. Please log in.\nOld data saved as Velmora_before_restore_20261226090500.db");
    EXPECT_EQ(restoredMessage(std::nullopt, "These entries hold ..."),
              "Backup restored. Please log in.\nThese entries hold ...");
}

// A total of 0 means that nothing is counted yet and gives the text without a figure, so there is
// no division by zero. Percents are cut, not rounded: 999 of 1000 is 99.9 and shows 99%, so 100%
// waits for the last step.
TEST(SystemState, QueueProgressCountsWholePercentsOnceTheStepsAreCounted) {
    const struct {
        qint64 done, total;
        const char* text;
    } cases[] = {
        {0, 0, "Preparing the data for the server..."},
        {0, 1000, "Preparing the data for the server: 0%"},
        {999, 1000, "Preparing the data for the server: 99%"},
        {8223020, 8223020, "Preparing the data for the server: 100%"},
    };
    for (const auto& c : cases) EXPECT_EQ(queueProgressText(c.done, c.total), QString::fromUtf8(c.text)) << c.done;
}

}  // namespace
