#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPushButton;

// The one-of-N toggle: a row of joined outlined buttons of which exactly
// the chosen one shows checked. Each button is named the prefix and its
// key ("segment.cash"). A click chooses its key and emits chosen(); the
// screen sets the value back on its own reloads with setValue.
class Segmented : public QWidget {
    Q_OBJECT
public:
    // key and label of each button, in order
    using Options = QList<QPair<QString, QString>>;
    struct Look {
        QString namePrefix = QStringLiteral("segment.");
        // Keeps the buttons at their own width at the row's start; without
        // it they share the whole width.
        bool packed = true;
    };

    Segmented(const Options& options, const QString& value, QWidget* parent = nullptr);
    Segmented(const Options& options, const QString& value, const Look& look, QWidget* parent = nullptr);

    QString value() const { return value_; }
    // Shows that key's button checked and every other one unchecked.
    void setValue(const QString& key);
    QPushButton* button(const QString& key) const;
    QList<QPushButton*> buttons() const;
    // Presses the segment of that key as the user would.
    void choose(const QString& key);

signals:
    void chosen(const QString& key);

private:
    QList<QPair<QString, QPushButton*>> buttons_;
    QString value_;
};
