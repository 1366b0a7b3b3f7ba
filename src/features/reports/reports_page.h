#pragma once
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

class App;
class PageFrame;

// One report's card on the reports page: a document icon, the title and
// the description in at most two lines; a click opens the report.
class ReportCard : public QFrame {
    Q_OBJECT
public:
    ReportCard(const QString& key, const QString& title, const QString& description, QWidget* parent = nullptr);
    QString key() const { return key_; }
signals:
    void tapped(const QString& key);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString key_;
};

// "Reports": the catalogue's reports as cards under their five group
// headings; a card opens its report on a page of its own.
class ReportsPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportsPage(App& app, QWidget* parent = nullptr);
    ReportCard* card(const QString& key) const;
    // The page opened last by a card, while it is open.
    QWidget* openedPage() const { return opened_.data(); }

private:
    App& app_;
    QPointer<QWidget> opened_;
};

// The document icon of the report cards and menu entries.
class QIcon;
QIcon reportIcon();
