/*
 * Shows one report with its filters, builds its data and prints it. ReportViewState holds the
 * dates, choice and party; the filter controls write to it and then call reload(), which sets the
 * controls from the state, runs the builder with args() and replaces the body widget. A
 * ChangeFollower is given the same reload(). The result stays in data_, and print() works from a
 * copy of it, so the pages match the build on screen when printing began. openReport() puts such a
 * view on a page laid over the window.
 */
#include "report_view.h"

#include "core/widgets/focus_rules.h"
#include "report_catalogue.h"
#include "report_table.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/format.h"
#include "core/form.h"
#include "core/messages.h"
#include "core/pdf/report_print.h"
#include "core/picker.h"
#include "data/reports.h"
#include "core/print/doc_print.h"
#include "core/print/send.h"
#include "core/theme.h"
#include "core/widgets/cover.h"
#include "core/widgets/date_field.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/segmented.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDate dateOf(const QString& iso) { return QDate::fromString(iso, Qt::ISODate); }

}  // namespace

// ---- state ---------------------------------------------------------------

ReportViewState::ReportViewState(const Rep& rep, const std::optional<QString>& choice,
                                 const std::optional<QString>& from, const std::optional<QString>& to)
    : rep_(rep) {
    // today() is an ISO text, so left(8) keeps "2025-12-" of 2025-12-05 and the added 01 gives the
    // first of the month. A caller may give one date and leave the other to its default.
    from_ = from.value_or(::today().left(8) + QStringLiteral("01"));
    to_ = to.value_or(::today());
    // A choice from the caller is taken unchecked; without one the first choice of the catalogue
    // applies. A report without choices leaves choice_ unset, and subtitle() then omits that part.
    if (choice)
        choice_ = choice;
    else if (!rep.choices.isEmpty())
        choice_ = rep.choices.first().first;
}

void ReportViewState::today() {
    from_ = ::today();
    to_ = from_;
}

void ReportViewState::thisMonth() {
    to_ = ::today();
    from_ = to_.left(8) + QStringLiteral("01");
}

void ReportViewState::lastMonth() {
    const QDate now = dateOf(::today());
    // Both ends are counted from the first of this month, so month lengths and the turn of the
    // year need no special case: on 2026-01-15 the range is 2025-12-01 to 2025-12-31.
    const QDate first(now.year(), now.month(), 1);
    from_ = isoDate(first.addMonths(-1));
    to_ = isoDate(first.addDays(-1));
}

// Tells whether the party filter applies at the moment. A category filter is dropped while the
// choice is material; other party tables apply whatever the choice.
bool ReportViewState::picks() const {
    if (!rep_.partyTable) return false;
    return *rep_.partyTable != QLatin1String("categories") || choice_ != QStringLiteral("material");
}

RepArgs ReportViewState::args() const {
    // party_ stays in the state while picks() is false and is only held back here, so the picked
    // category returns when the user leaves the material choice.
    return RepArgs{from_, to_, choice_, picks() ? party_ : std::nullopt};
}

QString ReportViewState::choiceLabel() const {
    if (!choice_) return QString();
    for (const auto& [key, label] : rep_.choices)
        if (key == *choice_) return label;
    return QString();
}

// Gives texts such as "01-Dec-2025 to 31-Dec-2025   |   By Day". A range of a single day is
// written as one date, and the party is named only while its filter applies.
QString ReportViewState::subtitle(Reports& reports) const {
    QStringList parts;
    switch (rep_.dates) {
    case RepDates::none: parts << QStringLiteral("As of ") + showDate(::today()); break;
    case RepDates::asOf: parts << QStringLiteral("As of ") + showDate(to_); break;
    case RepDates::range:
        parts << (from_ == to_ ? showDate(from_) : showDate(from_) + QStringLiteral(" to ") + showDate(to_));
        break;
    }
    if (choice_) parts << choiceLabel();
    if (picks() && party_) {
        // The table is the catalogue's own literal name of the report.
        parts << rep_.partyLabel.value_or(QString()) + QStringLiteral(": ") +
                     reports.nameOf(*rep_.partyTable, *party_);
    }
    return parts.join(QStringLiteral("   |   "));
}

// Both the state of the print button and print() itself rest on this test. A message stands in
// place of data, so it rules printing out; otherwise one section with rows is enough.
bool canPrintReport(const RepData& data, bool printRight) {
    if (!printRight || data.message) return false;
    for (const RepSection& s : data.sections)
        if (!s.rows.isEmpty()) return true;
    return false;
}

// ---- section card ----------------------------------------------------------

ReportSectionCard::ReportSectionCard(const RepSection& section, QWidget* parent) : QWidget(parent) {
    QWidget* child;
    if (section.rows.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Nothing in this period."));
        none->setTextFormat(Qt::PlainText);
        child = none;
    } else {
        table_ = new ReportTable(QString(), false);
        table_->setFitRows(true);
        table_->setSection(section);
        table_->setFrameShape(QFrame::NoFrame);
        child = table_;
    }
    QWidget* card = section.title ? static_cast<QWidget*>(new SectionCard(*section.title, child))
                                  : static_cast<QWidget*>(new SectionCard(child));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    setFixedWidth(700);
}

// ---- view ------------------------------------------------------------------

ReportView::ReportView(App& app, const Rep& rep, bool page, const std::optional<QString>& choice,
                       const std::optional<QString>& from, const std::optional<QString>& to, QWidget* parent)
    : QWidget(parent), app_(app), state_(rep, choice, from, to), page_(page) {
    setObjectName(QStringLiteral("report.view"));
    auto* bar = new QWidget;
    auto* flow = new FlowLayout(bar, 12, 10);
    flow->setContentsMargins(0, 0, 0, 0);

    // Controls are created only where the report has a use for them, so reload() tests each of
    // these pointers before it touches the control.
    if (rep.dates == RepDates::range) {
        fromField_ = new DateField(QStringLiteral("From"), state_.from());
        fromField_->setObjectName(QStringLiteral("report.from"));
        fromField_->setFixedWidth(165);
        connect(fromField_, &DateField::changed, this, [this](const QString& d) {
            state_.setFrom(d);
            changedFilters();
        });
        flow->addWidget(fromField_);
    }
    if (rep.dates != RepDates::none) {
        toField_ = new DateField(rep.dates == RepDates::range ? QStringLiteral("To") : QStringLiteral("As of"),
                                 state_.to());
        toField_->setObjectName(QStringLiteral("report.to"));
        toField_->setFixedWidth(165);
        connect(toField_, &DateField::changed, this, [this](const QString& d) {
            state_.setTo(d);
            changedFilters();
        });
        flow->addWidget(toField_);
    }
    if (rep.dates == RepDates::range) {
        const QList<QPair<QString, void (ReportViewState::*)()>> quick{
            {QStringLiteral("Today"), &ReportViewState::today},
            {QStringLiteral("This Month"), &ReportViewState::thisMonth},
            {QStringLiteral("Last Month"), &ReportViewState::lastMonth}};
        for (const auto& [text, set] : quick) {
            QPushButton* b = makeButton(text, ButtonKind::text);
            // set = set copies the member pointer into the lambda, which runs after quick has gone
            // out of scope. The click changes only the state; the date fields follow in reload().
            connect(b, &QPushButton::clicked, this, [this, set = set] {
                (state_.*set)();
                changedFilters();
            });
            dateButtons_ << b;
            flow->addWidget(b);
        }
    }
    if (rep.partyTable) {
        pick_ = new Pick(rep.partyLabel.value_or(QString()), QStringLiteral("Nothing defined yet"), {}, std::nullopt,
                         rep.partyRequired);
        pick_->setObjectName(QStringLiteral("report.party"));
        pick_->setFixedWidth(230);
        pick_->onChange = [this](const std::optional<QString>& id) {
            // A required picker is never cleared.
            if (!id && state_.rep().partyRequired) return;
            state_.setParty(id);
            changedFilters();
        };
        flow->addWidget(pick_);
    }
    if (!rep.choices.isEmpty()) {
        choices_ = new Segmented(rep.choices, state_.choice().value_or(QString()),
                                 {QStringLiteral("report.choice."), false});
        choices_->setObjectName(QStringLiteral("report.choices"));
        connect(choices_, &Segmented::chosen, this, [this](const QString& key) {
            state_.setChoice(key);
            changedFilters();
        });
        flow->addWidget(choices_);
    }

    print_ = makeButton(QStringLiteral("Print / PDF"), ButtonKind::outlined);
    print_->setObjectName(QStringLiteral("report.print"));
    print_->setIcon(icon(Icon::print, theme::colors().primary));
    connect(print_, &QPushButton::clicked, this, [this] { print(); });

    bodyHost_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(bodyHost_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    totals_ = new Totals;
    totals_->setObjectName(QStringLiteral("report.totals"));

    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setSpacing(12);
    // With page set, the print button is handed to the PageFrame below, which also gets the title.
    // Without it the button sits beside the filters and the view brings its own margins.
    if (page) {
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(bar);
    } else {
        col->setContentsMargins(16, 16, 16, 16);
        auto* top = new QHBoxLayout;
        top->addWidget(bar, 1);
        top->addWidget(print_, 0, Qt::AlignTop | Qt::AlignRight);
        col->addLayout(top);
    }
    col->addWidget(bodyHost_, 1);
    col->addWidget(totals_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (page) {
        frame_ = new PageFrame(rep.title, {print_}, column);
        layout->addWidget(frame_);
    } else {
        layout->addWidget(column);
    }

    // The follower has to exist before the first reload(), which calls it at once. The controls
    // and the body layout that reload() works on are also in place by now.
    follower_ = new ChangeFollower(app_, this, [this] { reload(); });
    reload();
}

QList<QPushButton*> ReportView::choiceButtons() const {
    return choices_ ? choices_->buttons() : QList<QPushButton*>{};
}

void ReportView::changedFilters() { reload(); }

QPushButton* ReportView::button(const QString& text) const {
    for (QPushButton* b : dateButtons_)
        if (b->text() == text) return b;
    return nullptr;
}

void ReportView::reload() {
    follower_->reloaded();
    const Rep& rep = state_.rep();
    if (fromField_) fromField_->setValue(state_.from());
    if (toField_) toField_->setValue(state_.to());
    if (pick_) {
        const bool shown = state_.picks();
        pick_->setVisible(shown);
        if (shown) {
            pick_->setOptions(lookup(app_.db(), masterDef(*rep.partyTable), state_.party()));
            pick_->setValue(state_.party());
        }
    }
    if (choices_) choices_->setValue(state_.choice().value_or(QString()));

    // A failing build shows its error in place of the tables; the view stays.
    try {
        data_ = rep.build(app_, state_.args());
    } catch (const std::exception& e) {
        // A build that throws leaves data_ as it was. Clearing it keeps the sections and totals of
        // the previous selection from standing beside the error.
        data_ = RepData{};
        data_.message = errorText(e);
    }
    print_->setEnabled(canPrintReport(data_, app_.can(QStringLiteral("REPORTS"), QStringLiteral("print"))));

    if (body_) {
        // The old body is hidden at once but deleted later by the event loop, because an event
        // that led to this reload() may still be in progress. message_, table_ and cards_ may
        // point into it, so they are cleared before the new body is made.
        body_->hide();
        body_->deleteLater();
    }
    message_ = nullptr;
    table_ = nullptr;
    cards_.clear();
    if (data_.message) {
        message_ = new QLabel(*data_.message);
        message_->setObjectName(QStringLiteral("report.message"));
        message_->setTextFormat(Qt::PlainText);
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        message_->setFont(theme::titleMedium());
        body_ = message_;
    } else if (data_.sections.size() == 1) {
        table_ = new ReportTable(QStringLiteral("Nothing found for this selection."));
        table_->setObjectName(QStringLiteral("report.table"));
        table_->setSection(data_.sections.first());
        body_ = table_;
    } else {
        // Taken for two or more sections, and also for none, which gives an empty list. The
        // stretch at the end keeps the cards at the top.
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget;
        auto* v = new QVBoxLayout(list);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(12);
        for (const RepSection& s : data_.sections) {
            auto* card = new ReportSectionCard(s);
            cards_ << card;
            v->addWidget(card, 0, Qt::AlignLeft);
        }
        v->addStretch(1);
        scroll->setWidget(list);
        body_ = scroll;
    }
    bodyLayout_->addWidget(body_);
    totals_->setItems(data_.extra);
    totals_->setVisible(!data_.extra.isEmpty());
}

bool ReportView::print() {
    // printing_ refuses a second start while pages are being laid out. The disabled button alone
    // would not do, since a reload() in that time sets it again from the data and the print right.
    if (printing_ || !canPrintReport(data_, app_.can(QStringLiteral("REPORTS"), QStringLiteral("print"))))
        return false;
    // A reload() during the layout replaces data_, so the pages are made from this copy.
    const RepData data = data_;  // the data of this build
    // Becomes null if the view is deleted while the event loop runs. After the layout, members may
    // be used only once this has been tested.
    QPointer<ReportView> self(this);
    // The pages are laid out beside the event loop, which goes on running
    // (change notices, the view's own page closing): one print at a time.
    printing_ = true;
    print_->setEnabled(false);
    // Called on success and on failure, so the view does not stay locked. The button's state is
    // worked out afresh because the data may have changed meanwhile. A second call, when sending
    // fails after the layout, does no harm.
    const auto done = [&] {
        if (!self) return;
        printing_ = false;
        print_->setEnabled(canPrintReport(data_, app_.can(QStringLiteral("REPORTS"), QStringLiteral("print"))));
    };
    try {
        const QString title = state_.rep().title;
        const std::optional<QByteArray> pdf = printing::reportPdfBesideTheLoop(
            window(), app_.db(), title, state_.subtitle(app_.reports()), data);
        done();
        if (!pdf || !self) return false;  // cancelled, or the view went away: nothing is sent
        sendToPrinter(app_.db(), docPrintService(app_), window(), *pdf, title, false);
        return true;
    } catch (const std::exception& e) {
        done();
        // If the view has gone, there is nothing to show the message on, and only the false result
        // tells of the failure.
        if (self) showMessage(self, QStringLiteral("Printing failed: ") + errorText(e), true);
        return false;
    }
}

// ---- pushed page -------------------------------------------------------------

namespace {

class ReportPage : public QWidget {
public:
    ReportPage(App& app, const Rep& rep, const std::optional<QString>& choice, const std::optional<QString>& from,
               const std::optional<QString>& to, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("report.page"));
        // A plain QWidget subclass needs this attribute to paint a style sheet background; without
        // a background the window's content could show through the page.
        setAttribute(Qt::WA_StyledBackground, true);
        setAutoFillBackground(true);
        auto* barWidget = new QWidget;
        barWidget->setObjectName(QStringLiteral("report.topBar"));
        auto* bar = new QHBoxLayout(barWidget);
        bar->setContentsMargins(8, 8, 16, 0);
        auto* back = new QToolButton;
        back->setObjectName(QStringLiteral("report.back"));
        back->setIcon(icon(Icon::back));
        back->setToolTip(QStringLiteral("Back"));
        back->setAutoRaise(true);
        connect(back, &QToolButton::clicked, this, &ReportPage::leave);
        auto* title = new QLabel(rep.title);
        title->setObjectName(QStringLiteral("report.title"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(theme::headlineSmall());
        bar->addWidget(back);
        bar->addWidget(title, 1);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(barWidget);
        // page is false here because this page has its own title and back button, so the view adds
        // no PageFrame.
        layout->addWidget(new ReportView(app, rep, false, choice, from, to), 1);
        // Escape reaches it from its inputs; Tab does not stop at it.
        setFocusPolicy(Qt::ClickFocus);
    }
    void leave() {
        // leave() runs inside the back button's click or a key event of this page, so deleting at
        // once would destroy objects still in use. hide() takes the page off the screen and the
        // event loop deletes it afterwards.
        hide();
        deleteLater();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
            leave();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

}  // namespace

// An unknown key throws from reportOf() before a page is made. The page deletes itself when the
// user leaves it, so a caller that keeps the returned pointer has to allow for that, for example
// with a QPointer.
QWidget* openReport(QWidget* context, App& app, const QString& key, const std::optional<QString>& choice,
                    const std::optional<QString>& from, const std::optional<QString>& to) {
    QWidget* window = context ? context->window() : nullptr;
    auto* page = new ReportPage(app, reportOf(key), choice, from, to, window);
    coverWindow(page, window);
    page->show();
    page->raise();
    // Comes last, when the page is shown and on top, so that typing and Escape go to it and not to
    // the widgets underneath.
    focusFirstInput(page);
    return page;
}
