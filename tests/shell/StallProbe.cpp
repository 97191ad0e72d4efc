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
        QCOMPARE(w->list->Field(0, PageCount), QString("500"));
        SetOutputFolder(*w, scratch.Output());

        QElapsedTimer clock;
        qint64 last = 0, longest = 0, ticks = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        connect(&probe, &QTimer::timeout, this, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        });
        QList<int> pages;
        connect(w->statusBar, &CDlg_StatusBar::pageConverted, this, [&](RowId, int page) { pages << page; });
        StartRun(*w);
        clock.start();
        probe.start(1);
        QVERIFY(WaitIdle(*w, 600000));
        probe.stop();
        const double seconds = clock.nsecsElapsed() / 1e9;
        QCOMPARE(w->list->Field(0, Status), QString("Success!"));
        QCOMPARE(pages.size(), 500);
        QVERIFY(ticks > 0);
        qInfo("500 pages in %.2f s; UI thread longest stall %.2f ms over %lld probe ticks", seconds, longest / 1e6,
              ticks);
    }
};

QTEST_MAIN(StallProbe)
#include "StallProbe.moc"
