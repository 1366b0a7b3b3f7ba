#include "core/pdf/background_layout.h"
#include "core/pdf/report_print.h"
#include "pdf_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

using namespace printing;

namespace {

const Row kUnit{{QStringLiteral("name"), QStringLiteral("Sunrise Stitching")}};

RepData bigReport(int count) {
    const QList<DocCol> cols{{QStringLiteral("doc_date"), QStringLiteral("Date"), C::date},
                             {QStringLiteral("name"), QStringLiteral("Name"), C::text},
                             {QStringLiteral("amount"), QStringLiteral("Amount"), C::money}};
    Rows rows;
    for (int r = 0; r < count; ++r)
        rows << Row{{QStringLiteral("doc_date"), QStringLiteral("2025-05-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0'))},
                    {QStringLiteral("name"), QStringLiteral("Row %1").arg(r + 1)},
                    {QStringLiteral("amount"), qint64(100 * r)}};
    return RepData::one(cols, rows);
}

QByteArray layOut(const RepData& d, LayoutProgress* progress = nullptr) {
    return reportLayout(kUnit, std::nullopt, QStringLiteral("Cash Book"), QStringLiteral("May 2025"), d,
                        QStringLiteral("2025-06-09"), progress);
}

// Waits on the worker until `done` holds; false after ten seconds.
bool waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(1);
    }
    return true;
}

// Presses Cancel on the print's progress dialog as soon as it shows.
class CancelOnShow : public QObject {
public:
    CancelOnShow() { qApp->installEventFilter(this); }
    ~CancelOnShow() override { qApp->removeEventFilter(this); }
    QString label;
    bool shown = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == QStringLiteral("print.progress")) {
            auto* dialog = static_cast<QProgressDialog*>(o);
            shown = true;
            label = dialog->labelText();
            if (auto* cancel = dialog->findChild<QPushButton*>()) cancel->click();
        }
        return false;
    }
};

class PdfBackground : public ::testing::Test {
protected:
    void TearDown() override { setProgressDelay(500); }
};

}  // namespace

// The layout runs beside the event loop: a timer keeps ticking while the
// job runs (the job waits for its ticks, which a blocked loop never gives),
// and the bytes are those of the same layout made in place.
TEST_F(PdfBackground, APrintKeepsTheEventLoopTicking) {
    const RepData data = bigReport(400);
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    bool sawTicks = false;
    const std::optional<QByteArray> pdf = layOutBesideTheLoop(nullptr, [&](LayoutProgress& p) {
        sawTicks = waitFor([&] { return ticks.load() >= 5; });
        return layOut(data, &p);
    });
    EXPECT_TRUE(sawTicks);
    ASSERT_TRUE(pdf.has_value());
    PdfProbe background(*pdf), inPlace(layOut(data));
    EXPECT_GT(background.pages(), 3);
    EXPECT_EQ(background.pages(), inPlace.pages());
    EXPECT_EQ(background.text(), inPlace.text());
}

// Cancel on the progress stops the layout at its next page: no bytes come
// out, and the dialog named the pages done when it showed.
TEST_F(PdfBackground, CancelStopsTheLayoutAndGivesNothing) {
    setProgressDelay(0);
    CancelOnShow canceller;
    bool stopped = false;
    const std::optional<QByteArray> pdf = layOutBesideTheLoop(nullptr, [&](LayoutProgress& p) {
        EXPECT_TRUE(waitFor([&] { return p.cancel.load(); }));
        try {
            return layOut(bigReport(400), &p);
        } catch (const LayoutCancelled&) {
            stopped = true;
            throw;
        }
    });
    EXPECT_TRUE(canceller.shown);
    EXPECT_TRUE(canceller.label.contains(QStringLiteral("pages"))) << canceller.label.toStdString();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(pdf.has_value());
}

// An error of the layout reaches the caller on its own thread.
TEST_F(PdfBackground, AnErrorOfTheJobIsThrownToTheCaller) {
    EXPECT_THROW(layOutBesideTheLoop(nullptr, [](LayoutProgress&) -> QByteArray {
                     throw std::runtime_error("no unit");
                 }),
                 std::runtime_error);
}
