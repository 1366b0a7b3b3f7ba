#pragma once
#include <QString>
#include <QStringList>

// How the setup program asks and tells: message boxes on a display, the
// standard error stream without one.
class SetupUi {
public:
    enum class Icon { question, warning, information, error };
    enum class Buttons { okCancel, yesNo };
    enum class Answer { ok, cancel, yes, no };

    virtual ~SetupUi() = default;
    virtual Answer ask(const QString& text, Icon icon, Buttons buttons) = 0;
    virtual void tell(const QString& text, Icon icon) = 0;
    // A line for whoever reads standard error: why a step failed. Shown in
    // silent runs too.
    virtual void note(const QString& text) = 0;
};

// Message boxes with the caption "Velmora Loomdesk", brought to the front.
// Needs a QApplication.
class MessageBoxUi : public SetupUi {
public:
    Answer ask(const QString& text, Icon icon, Buttons buttons) override;
    void tell(const QString& text, Icon icon) override;
    void note(const QString& text) override;
};

// No display: every text goes to standard error, and a question counts as
// answered Cancel (or No).
class ConsoleUi : public SetupUi {
public:
    Answer ask(const QString& text, Icon icon, Buttons buttons) override;
    void tell(const QString& text, Icon icon) override;
    void note(const QString& text) override;
};

// Whether message boxes can be shown: a platform that is not offscreen and,
// for X11 and Wayland, a display named in the environment.
bool haveDisplay();
