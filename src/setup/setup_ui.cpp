#include "setup_ui.h"

#include "setup_names.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

namespace {

QMessageBox::Icon boxIcon(SetupUi::Icon icon) {
    switch (icon) {
    case SetupUi::Icon::question: return QMessageBox::Question;
    case SetupUi::Icon::warning: return QMessageBox::Warning;
    case SetupUi::Icon::information: return QMessageBox::Information;
    case SetupUi::Icon::error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

void toStderr(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString programName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

int showBox(const QString& text, SetupUi::Icon icon, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton primary, QMessageBox::StandardButton escape) {
    QMessageBox box(boxIcon(icon), QString::fromLatin1(setupnames::caption), text, buttons);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(primary);
    box.setEscapeButton(escape);
    box.show();
    box.raise();
    box.activateWindow();
    return box.exec();
}

}  // namespace

SetupUi::Answer MessageBoxUi::ask(const QString& text, Icon icon, Buttons buttons) {
    if (buttons == Buttons::yesNo)
        return showBox(text, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No) ==
                       QMessageBox::Yes
                   ? Answer::yes
                   : Answer::no;
    return showBox(text, icon, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel) ==
                   QMessageBox::Ok
               ? Answer::ok
               : Answer::cancel;
}

void MessageBoxUi::tell(const QString& text, Icon icon) {
    showBox(text, icon, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxUi::note(const QString& text) { toStderr(programName() + QStringLiteral(": ") + text); }

SetupUi::Answer ConsoleUi::ask(const QString& text, Icon, Buttons buttons) {
    const bool yesNo = buttons == Buttons::yesNo;
    toStderr(QString::fromLatin1(setupnames::caption) + QStringLiteral(": ") + text);
    toStderr(programName() + (yesNo ? QStringLiteral(": no display to answer on; counted as No")
                                    : QStringLiteral(": no display to answer on; counted as Cancel")));
    return yesNo ? Answer::no : Answer::cancel;
}

void ConsoleUi::tell(const QString& text, Icon) {
    toStderr(QString::fromLatin1(setupnames::caption) + QStringLiteral(": ") + text);
}

void ConsoleUi::note(const QString& text) { toStderr(programName() + QStringLiteral(": ") + text); }

bool haveDisplay() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0).trimmed();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
    const bool named = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty() || platform.startsWith(QLatin1String("xcb")) ||
        platform.startsWith(QLatin1String("wayland")))
        return named;
    return true;  // a platform of its own (eglfs, linuxfb, vnc ...)
}
