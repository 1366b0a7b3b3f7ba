// The setup's message boxes on the offscreen platform.
#include "setup/setup_names.h"
#include "setup/setup_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Ui = SetupUi;

// Opens real message boxes and answers them by key press. A box blocks its caller in an event loop
// of its own, so pressWhenShown is called first and queues a timer that fires inside that loop.
// The timer copies what the box shows into a Seen and then presses the key, which lets ask() or
// tell() return. The test compares the copy afterwards, when the box is no longer up.
struct Seen {
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Presses a key in the message box once it is up, after noting what it shows.
void pressWhenShown(Qt::Key key, Seen& seen) {
    // The lambda keeps a reference, so the Seen has to live until the box has closed.
    QTimer::singleShot(0, [key, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        // Button texts can carry an ampersand that marks the shortcut letter; without it "&Yes"
        // compares as "Yes".
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text().remove('&');
        // The order of buttons depends on the platform's style, so the names are sorted and the
        // expected lists are alphabetical.
        seen.buttons.sort();
        if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text().remove('&');
        // The key comes last because it ends the box.
        QTest::keyClick(box, key);
    });
}

TEST(SetupMessageBoxes, CaptionTextButtonsAndKeys) {
    const struct {
        const char* name;
        const char* text;
        Ui::Icon icon;
        Ui::Buttons buttons;
        Qt::Key key;
        Ui::Answer answer;
        QMessageBox::Icon boxIcon;
        QStringList shown;
        const char* primary;
    } cases[] = {
        {"Enter installs", setupnames::installQuestion, Ui::Icon::question, Ui::Buttons::okCancel, Qt::Key_Return,
         Ui::Answer::ok, QMessageBox::Question, {"Cancel", "OK"}, "OK"},
        {"Escape cancels", setupnames::removeQuestion, Ui::Icon::question, Ui::Buttons::okCancel, Qt::Key_Escape,
         Ui::Answer::cancel, QMessageBox::Question, {"Cancel", "OK"}, "OK"},
        {"close the running copy", setupnames::closeRunning, Ui::Icon::warning, Ui::Buttons::okCancel,
         Qt::Key_Return, Ui::Answer::ok, QMessageBox::Warning, {"Cancel", "OK"}, "OK"},
        {"open now, yes", setupnames::installedQuestion, Ui::Icon::information, Ui::Buttons::yesNo, Qt::Key_Return,
         Ui::Answer::yes, QMessageBox::Information, {"No", "Yes"}, "Yes"},
        {"open now, Escape is no", setupnames::installedQuestion, Ui::Icon::information, Ui::Buttons::yesNo,
         Qt::Key_Escape, Ui::Answer::no, QMessageBox::Information, {"No", "Yes"}, "Yes"},
    };
    MessageBoxUi ui;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Seen for each case, since the button names are appended and would pile up.
        Seen seen;
        pressWhenShown(c.key, seen);
        EXPECT_EQ(ui.ask(c.text, c.icon, c.buttons), c.answer);
        EXPECT_EQ(seen.title, "Velmora Loomdesk");
        EXPECT_EQ(seen.text, QString(c.text));
        // With Qt's automatic format a text that looks like markup would be rendered as such.
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.icon, c.boxIcon);
        EXPECT_EQ(seen.buttons, c.shown);
        EXPECT_EQ(seen.defaultButton, QString(c.primary));
    }

    Seen seen;
    // tell() returns no answer, so Return merely dismisses the box and the checks rest on what was
    // noted.
    pressWhenShown(Qt::Key_Return, seen);
    ui.tell(setupnames::installFailed, Ui::Icon::error);
    EXPECT_EQ(seen.text, QString(setupnames::installFailed));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
}

}  // namespace
