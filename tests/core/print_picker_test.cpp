/*
 * Checks how a user picks the receipt printer: the sorting, the dialog's list, and the storing of
 * the choice in the local settings. The pick functions block while their modal dialog is open, so
 * a test first queues an action with whenDialogOpens and then makes the call; the action clicks a
 * row or rejects the dialog, which lets the call return. FakePrintService stands for the printing
 * system and counts how often it is asked.
 */
#include "core/print/receipt_printer.h"
#include "support/fake_print_service.h"
#include "support/temp_db.h"
#include "data/app_error.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

PrinterInfo printer(const char* id, const char* name, bool isDefault = false, bool available = true) {
    return PrinterInfo{QString::fromUtf8(id), QString::fromUtf8(name), isDefault, available};
}

// Runs `act` on the receipt printer dialog once it is open.
void whenDialogOpens(std::function<void(ReceiptPrinterDialog&)> act) {
    // The zero timer cannot fire before an event loop runs, which is the one of the modal dialog
    // opened next. act is captured by copy because this function has returned by then.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<ReceiptPrinterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
    });
}

// Sends a real press and release to the viewport, the widget in which an item view receives its
// mouse events and whose coordinates visualItemRect uses.
void clickRow(ReceiptPrinterDialog& d, int row) {
    QListWidget* list = d.list();
    const QPointF at = list->visualItemRect(list->item(row)).center();
    const QPointF global = list->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
    // The button that changed is the left one, but none is held any longer, so the set of held
    // buttons is empty.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, {}, {});
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::sendEvent(list->viewport(), &release);
}

}  // namespace

TEST(PrintPicker, DefaultFirstThenByNameInPlainTextOrder) {
    const QList<PrinterInfo> in{printer("c", "b-printer"), printer("a", "Zebra", true),
                                printer("b", "B-printer"), printer("d", "alpha")};
    QStringList names;
    for (const auto& p : sortedPrinters(in)) names << p.name;
    // Zebra leads as the default. The rest go by character code, where B (66) comes before a (97)
    // and a before b (98), so capitals are not folded.
    EXPECT_EQ(names, (QStringList{"Zebra", "B-printer", "alpha", "b-printer"}));
}

TEST(PrintPicker, DialogOffersAvailablePrintersWithTheDefaultInItalics) {
    ReceiptPrinterDialog d(sortedPrinters({printer("p1", "Office", false), printer("p2", "Thermal", true),
                                           printer("p3", "Broken", false, false),
                                           printer("p4", "<b>Label</b>", false)}));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Receipt Printer"));
    // Four printers go in and three are shown, because p3 is not available. The label printer
    // comes before Office since "<" (60) sorts before "O" (79), and its tags stay plain text.
    ASSERT_EQ(d.list()->count(), 3);
    EXPECT_EQ(d.list()->item(0)->text(), QStringLiteral("Thermal"));
    EXPECT_TRUE(d.list()->item(0)->font().italic());
    EXPECT_EQ(d.list()->item(1)->text(), QStringLiteral("<b>Label</b>"));
    EXPECT_FALSE(d.list()->item(1)->font().italic());
    EXPECT_EQ(d.list()->item(2)->text(), QStringLiteral("Office"));

    ReceiptPrinterDialog none({printer("p3", "Broken", false, false)});
    EXPECT_EQ(none.list()->count(), 0);
}

TEST(PrintPicker, ChoosingAndStoringAReceiptPrinter) {
    TempDb db;
    QWidget screen;
    screen.show();
    FakePrintService fake;
    // The service lists Office first, but the dialog shows the default Thermal on top. Row 1 is
    // therefore Office, which proves that the choice follows the shown order.
    fake.printerList = {printer("office", "Office"), printer("thermal", "Thermal", true)};

    // Choosing the second shown printer stores its identifier and name.
    whenDialogOpens([](ReceiptPrinterDialog& d) { clickRow(d, 1); });
    EXPECT_TRUE(pickReceiptPrinter(&screen, *db, fake));
    EXPECT_EQ(db->setting(QStringLiteral("receipt_printer_url")), QStringLiteral("office"));
    EXPECT_EQ(db->setting(QStringLiteral("receipt_printer_name")), QStringLiteral("Office"));

    // A later choice that is cancelled keeps the first.
    whenDialogOpens([](ReceiptPrinterDialog& d) { d.reject(); });
    EXPECT_FALSE(pickReceiptPrinter(&screen, *db, fake));
    EXPECT_EQ(db->setting(QStringLiteral("receipt_printer_url")), QStringLiteral("office"));

    // Only unavailable printers: a dialog with no choices; closing it gives false.
    fake.printerList = {printer("x", "Broken", true, false)};
    whenDialogOpens([](ReceiptPrinterDialog& d) {
        EXPECT_EQ(d.list()->count(), 0);
        // Without this the modal dialog would stay open and the pick below would never return.
        d.reject();
    });
    EXPECT_FALSE(pickReceiptPrinter(&screen, *db, fake));
    EXPECT_EQ(db->setting(QStringLiteral("receipt_printer_name")), QStringLiteral("Office"));
}

TEST(PrintPicker, ListFailuresServiceChooserAndAVanishedScreen) {
    TempDb db;
    QWidget screen;
    screen.show();

    FakePrintService failing;
    failing.listError = QStringLiteral("The printing system did not answer (Bad file descriptor).");
    EXPECT_THROW(pickReceiptPrinter(&screen, *db, failing), AppError);
    // The error leaves before anything is stored, so the setting is still unset.
    EXPECT_FALSE(db->setting(QStringLiteral("receipt_printer_url")));

    // A service that cannot list uses its own chooser.
    FakePrintService chooser;
    chooser.canList = false;
    chooser.chooserAnswer = printer("lp0", "Line Printer");
    EXPECT_TRUE(pickReceiptPrinter(&screen, *db, chooser));
    EXPECT_EQ(chooser.listCalls, 0);
    EXPECT_EQ(chooser.chooserCalls, 1);
    EXPECT_EQ(db->setting(QStringLiteral("receipt_printer_url")), QStringLiteral("lp0"));

    // The asking screen is no longer shown: no dialog, nothing chosen.
    FakePrintService fake;
    fake.printerList = {printer("office", "Office")};
    // The printers are still asked for once, but no dialog follows. No action is queued to close
    // one, so a dialog opened here would hang the test.
    screen.hide();
    EXPECT_FALSE(chooseReceiptPrinter(&screen, fake));
    EXPECT_EQ(fake.listCalls, 1);
}
