#pragma once
#include <QList>
#include <QScrollArea>
#include <QString>

class QLabel;
class QVBoxLayout;

// The frame of the setup and sign-in pages: a card at most 420 wide in the
// middle of the window (scrolling when the window is too low) holding the
// logo, the title, the subtitle and below them the page's parts, stretched
// to the card's width.
class AuthCard : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maxCardWidth = 420;

    AuthCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    // Adds a part under the ones before it, `gap` below the previous one.
    void addChild(QWidget* child, int gap = 0);
    QFrame* card() const { return card_; }
    // Lays a part over the top of the card in place of the logo while it is
    // shown, where it takes no room of its own (the setup page's refusals: the
    // form fits the window and nothing moves as they come and go).
    void layOver(QWidget* banner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBanner();
    QFrame* card_;
    QLabel* logo_;
    QWidget* banner_ = nullptr;
    QLabel* title_;
    QVBoxLayout* children_;
};
