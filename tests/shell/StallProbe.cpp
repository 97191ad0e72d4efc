// Measures how long the UI thread is kept from its event loop while a
// 500-page document converts: a 1 ms timer notes the longest gap between
// its ticks. The figure is printed, not asserted (timings vary by machine).
#include <QElapsedTimer>
#include <QTimer>

#include "ShellTestSupport.h"

using namespace lexaro;
using namespace lexaro::test;

class StallProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setlocale(LC_NUMERIC, "C"); }

    void longestStallDuringA500PageRun() {
        PromptLog log;
        log.Install();
        Scratch scratch;
        const QString big = scratch.dir.filePath("five-hundred.pdf");
        QStringList args{"--empty", "--pages"};
        for (int i = 0; i < 50; ++i) args << Fixture("ten.pdf");
        args << "--" << big;
        QCOMPARE(QProcess::execute("qpdf", args), 0);

        auto w = MakeMainWindow();
        AddByDialog(*w, log, {big});
        QCOMPARE(w->list->field(0, PageCount), QString("500"));
        SetOutputFolder(*w, scratch.Output());

        // Gaps between the ticks of a 1 ms timer, in nanoseconds.
        QElapsedTimer clock;
        qint64 last = 0;
        QList<qint64> gaps;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        connect(&probe, &QTimer::timeout, this, [&] {
            const qint64 now = clock.nsecsElapsed();
            gaps << now - last;
            last = now;
        });
        auto summary = [&] {
            QList<qint64> sorted = gaps;
            std::sort(sorted.begin(), sorted.end());
            return QString("longest %1 ms, 99th percentile %2 ms over %3 ticks")
                .arg(sorted.last() / 1e6, 0, 'f', 2)
                .arg(sorted[sorted.size() * 99 / 100] / 1e6, 0, 'f', 2)
                .arg(sorted.size());
        };

        // The same probe on an idle window first: what the machine itself adds.
        clock.start();
        probe.start(1);
        QEventLoop idleLoop;  // not QTest::qWait, which sleeps between its rounds
        QTimer::singleShot(1000, &idleLoop, &QEventLoop::quit);
        idleLoop.exec();
        probe.stop();
        QVERIFY(!gaps.isEmpty());
        const QString idle = summary();

        gaps.clear();
        QList<int> pages;
        connect(w->statusBar, &StatusBar::pageConverted, this, [&](RowId, int page) { pages << page; });
        StartRun(*w);
        clock.restart();
        last = 0;
        probe.start(1);
        QVERIFY(waitIdle(*w, 600000));
        probe.stop();
        const double seconds = clock.nsecsElapsed() / 1e9;
        QCOMPARE(w->list->field(0, Status), QString("Converted"));
        QCOMPARE(pages.size(), 500);
        QVERIFY(!gaps.isEmpty());
        qInfo("idle window: %s", qPrintable(idle));
        qInfo("500 pages in %.2f s; UI thread %s", seconds, qPrintable(summary()));
    }
};

QTEST_MAIN(StallProbe)
#include "StallProbe.moc"
