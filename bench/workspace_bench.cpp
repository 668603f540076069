// Measures the query workspace (run offscreen):
//   workspace_bench window "<connection>" "<select>"   a result window opening the statement:
//                                                        fetch, model and grid ready
//   workspace_bench first-rows "<connection>" "<select>" a result window from the statement being
//                                                        issued until its first rows are painted
//   workspace_bench stall "<connection>" "<select>"    the longest gap between the ticks of a
//                                                        10 ms timer while a window fetches it all
//   workspace_bench cancel "<connection>" "<select>"   from the stop command, 0.5 s into the
//                                                        fetch, until the worker has ended
//   workspace_bench autolog                             appending statement 1 and statement
//                                                        100,000 of one day to the SQL log
//   workspace_bench history-make <folder>               writes a year of SQL log: 100,000
//                                                        statements over 365 day files
//   workspace_bench history-search <folder> <text>      one search over that log, as a freshly
//                                                        started program runs it
// Prints key=value lines (seconds).
#include "base/MemoryArena.h"
#include "db/sqlite/SqliteThreading.h"
#include "common/MainCommands.h"
#include "common/MainStatusBar.h"
#include "config/StartupFiles.h"
#include "base/WorkFolder.h"
#include "history/AutoLog.h"
#include "history/LogSearch.h"
#include "workspace/BlobBinding.h"
#include "workspace/BlobTool.h"
#include "tools/ChartPanel.h"
#include "workspace/ResultWindow.h"
#include "workspace/ResultModel.h"
#include "workspace/FrozenTableView.h"
#include "workspace/SqlEditor.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <thread>
#include <functional>
#include <algorithm>
#include <cstdio>

namespace {
// Notes when the first paint of a widget at which a condition holds has ended: the paint is
// run from here, inside the paint the window system asked for, and timed.
class PaintWatch : public QObject {
public:
    // The clock is held by reference, so it must outlive the watch.
    PaintWatch(QWidget* widget, std::function<bool()> condition, const QElapsedTimer& clock)
        : m_condition(std::move(condition)), m_clock(clock)
    {
        widget->installEventFilter(this);
    }
    // Set once the timed paint has run; every later paint passes through untouched.
    bool seen = false;
    qint64 paintedAt = 0;   // nanoseconds on the clock

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first paint event arriving while the condition holds is taken. m_inside lets
        // the re-sent event below pass straight through.
        if (event->type() != QEvent::Paint || seen || m_inside || !m_condition())
            return false;
        m_inside = true;
        // Re-sending the same paint event runs it through the filters again, this one letting it
        // pass. The widget paints before sendEvent returns, so the time taken next marks the
        // paint's end.
        QCoreApplication::sendEvent(watched, event);   // the widget's own filters paint it
        m_inside = false;
        seen = true;
        paintedAt = m_clock.nsecsElapsed();
        // Returning true swallows the original delivery, so the widget does not paint twice.
        return true;
    }

private:
    std::function<bool()> m_condition;
    const QElapsedTimer& m_clock;
    bool m_inside = false;
};

int Window(const QString& mode, const QString& connection, const QString& sql)
{
    // The parts the result window is built from are locals declared before frame. Because of that,
    // frame is destroyed first, while everything it points to still exists.
    QWidget host;
    MainCommands commands(&host);
    MainStatusBar status;
    BlobTool blobTool;
    QListWidget fields;
    QComboBox address;
    BlobBinding blob(&blobTool, nullptr);
    WorkspaceParts parts;
    parts.status = &status;
    parts.editor = CreateSqlEditor(QStringLiteral("SynEdit1"), false, &host);
    parts.output = CreateSqlEditor(QStringLiteral("SynEdit2"), true, &host);
    parts.fieldList = &fields;
    parts.address = &address;
    parts.blob = &blob;
    parts.commands = &commands;
    ResultWindow frame(parts);
    frame.resize(1200, 700);
    // The window is shown and its pending events processed before the connection opens, so layout
    // and first show fall outside every timing.
    frame.show();
    QCoreApplication::processEvents();

    // The connection opens and the window goes idle before t starts, so connecting is never timed.
    frame.openConnection(ProfileOfString(connection));
    frame.waitForIdle();
    QElapsedTimer t;
    t.start();
    if (mode == u"window") {
        frame.openResult(sql);
        // isBusy stays true while the statement fetches. WaitForMoreEvents sleeps between events
        // instead of spinning.
        while (frame.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();   // the grid lays out and paints its first page
        std::printf("rows=%d\nwindow_seconds=%.4f\n", frame.resultModel()->rowCount(), t.nsecsElapsed() / 1e9);
    } else if (mode == u"first-rows") {
        // Until the grid has painted rows: the paint the window asks for itself, not an extra one.
        PaintWatch painted(frame.grid()->viewport(), [&] { return frame.resultModel()->rowCount() > 0; }, t);
        // The watch built just above times only a paint made while the model has at least one row.
        // The statement is issued once the watch is in place.
        frame.openResult(sql);
        // The loop ends on the watched paint or when the window is no longer busy, whichever comes
        // first.
        while (!painted.seen && frame.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // A result that never brought a watched paint, such as one with no rows, gets one forced
        // repaint, timed at its end.
        if (!painted.seen) {
            frame.grid()->viewport()->repaint();
            painted.paintedAt = t.nsecsElapsed();
        }
        // The paint's end, not the return of the event loop, which may go on to wait.
        std::printf("rows=%d\nfirst_rows_seconds=%.4f\n", frame.resultModel()->rowCount(), painted.paintedAt / 1e9);
        // Stopping and waiting ends the statement before the function returns.
        frame.stopStatement();
        frame.waitForStatement();
    } else if (mode == u"stall") {
        QElapsedTimer tick;
        qint64 longest = 0;
        QTimer timer;
        // Each tick records the time since the previous one, so a loop that never blocks shows
        // about 0.010 s, the interval itself. Anything above that is a stall.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            longest = std::max(longest, tick.nsecsElapsed());
            tick.restart();
        });
        timer.start();
        tick.start();
        frame.openResult(sql);
        while (frame.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        // The gap from the last tick to the end of the fetch is counted too.
        longest = std::max(longest, tick.nsecsElapsed());
        std::printf("rows=%d\nlongest_stall_seconds=%.4f\nfetch_seconds=%.4f\n", frame.resultModel()->rowCount(),
                    longest / 1e9, t.nsecsElapsed() / 1e9);
    } else if (mode == u"chart") {
        // A line chart of `created` against `amount` at 1600 x 900: from the command to the first
        // complete paint, then again from a filter change.
        frame.openResult(sql);
        while (frame.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        // The chart panel is created only after the fetch has ended and the grid has painted, so
        // the chart timings exclude fetching.
        ChartPanel chart;
        chart.resize(1600, 900);
        chart.show();
        QCoreApplication::processEvents();
        // The panel follows the window, so setChoices and redraw work on frame's dataset.
        chart.follow(&frame);
        const Dataset& d = frame.result();
        ChartChoices choices;
        choices.kind = ChartKind::Line;
        choices.xField = d.fieldIndex(QStringLiteral("created"));
        choices.yFields = {d.fieldIndex(QStringLiteral("amount"))};
        QElapsedTimer c;
        c.start();
        chart.setChoices(choices);
        // redraw and a synchronous repaint together give the first complete paint.
        chart.redraw();
        chart.view->viewport()->repaint();
        const double first = c.nsecsElapsed() / 1e9;
        const qint64 rows = chart.data().rows, points = chart.data().points;
        // The next step builds the chart data alone, at 1500 × 800, and discards it, to separate
        // building the model from drawing it.
        c.restart();
        (void)BuildChartData(d, choices, 1500, 800);
        const double model = c.nsecsElapsed() / 1e9;
        c.restart();
        // The filter goes on the window's own dataset, and the grid model is reset before the
        // chart redraws from it.
        frame.result().setFilter(QStringLiteral("city = 'Paris'"));
        frame.result().setFiltered(true);
        frame.resultModel()->reset();
        chart.redraw();
        chart.view->viewport()->repaint();
        const double filtered = c.nsecsElapsed() / 1e9;
        // The values print as rows, points and filtered rows, then chart, chart-filter and model
        // seconds, which is not the order they were taken in.
        std::printf("rows=%lld\npoints=%lld\nfiltered_rows=%lld\nchart_seconds=%.4f\nchart_filter_seconds=%.4f\n"
                    "model_seconds=%.4f\n",
                    static_cast<long long>(rows), static_cast<long long>(points), static_cast<long long>(chart.data().rows),
                    first, filtered, model);
    } else if (mode == u"cancel") {
        frame.openResult(sql);
        // Events are processed in slices of at most 20 ms until half a second after the statement
        // was issued.
        while (t.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const int before = frame.resultModel()->rowCount();
        QElapsedTimer c;
        c.start();
        frame.stopStatement();
        // This spins with yield and no event processing, so cancel_seconds is the worker's end
        // alone. Showing the stopped state follows in waitForStatement.
        while (frame.controller().statementRunning())
            std::this_thread::yield();
        const qint64 workerEnded = c.nsecsElapsed();
        frame.waitForStatement();
        std::printf("rows_at_stop=%d\nrows=%d\ncancel_seconds=%.5f\nshown_seconds=%.5f\n", before,
                    frame.resultModel()->rowCount(), workerEnded / 1e9, c.nsecsElapsed() / 1e9);
    }
    return 0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the element at size / 2 of the sorted copy; with the nine samples used below that is
    // index 4, the fifth.
    return v[v.size() / 2];
}

int AutoLog()
{
    QTemporaryDir home;
    // Points at a temporary directory that is removed on return, and is set before the work folder
    // is formed.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    FormWorkFolder();
    (void)PrepareWorkFolder();
    WriteEmbeddedFiles();
    FormSharedPaths();
    const QString statement = QStringLiteral("select * from orders where customer like '%ab%' and city = 'Paris'");
    QElapsedTimer t;
    std::vector<double> first;
    // Nine separate days, so each append writes the first statement of a new day file.
    for (int day = 1; day <= 9; ++day) {
        t.restart();
        AppendAutoLog(statement, QDateTime(QDate(2030, 1, day), QTime(12, 0)));
        first.push_back(t.nsecsElapsed() / 1e9);
    }
    // A day that already holds 99,999 statements.
    const QDate busy(2030, 2, 1);
    // One append creates the busy day's file with a single item, the pattern for the copies below.
    AppendAutoLog(statement, QDateTime(busy, QTime(12, 0)));
    QFile file(DayFilePath(busy));
    file.open(QIODevice::ReadOnly);
    QByteArray text = file.readAll();
    file.close();
    // item runs from the first item line up to the closing project tag. Inserting 99,998 copies
    // before that tag leaves 99,999 items.
    const qsizetype itemStart = text.indexOf("\t<Item");
    const qsizetype closing = text.lastIndexOf("</Project>");
    const QByteArray item = text.mid(itemStart, closing - itemStart);
    text.insert(closing, item.repeated(99'998));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    std::vector<double> later;
    // Each of these appends is timed on the grown file. The first writes statement 100,000, and
    // each later one adds one more.
    for (int i = 0; i < 9; ++i) {
        t.restart();
        AppendAutoLog(statement, QDateTime(busy, QTime(12, 0)));
        later.push_back(t.nsecsElapsed() / 1e9);
    }
    // Medians of nine samples, so a single slow append does not decide either figure.
    std::printf("first_seconds=%.6f\nlater_seconds=%.6f\nday_file_bytes=%lld\n", Median(first), Median(later),
                (long long)QFile(DayFilePath(busy)).size());
    return 0;
}

int HistoryMake(const QString& folder)
{
    const char* tables[] = {"orders", "customers", "order_items", "products", "invoices", "shipments"};
    const char* columns[] = {"id", "customer", "city", "created", "note", "amount", "status"};
    int n = 0;
    qint64 bytes = 0;
    for (int d = 0; d < 365; ++d) {
        QList<QPair<QString, QString>> items;
        // 100,000 = 273 × 365 + 355, so the first 355 days get 274 statements and the last 10 get
        // 273.
        const int count = 100000 / 365 + (d < 100000 % 365 ? 1 : 0);
        // n counts across all days, so the choices keep cycling through the year: n % 6 picks the
        // table, (n / 6) % 7 the column and n % 4 the kind of statement.
        for (int i = 0; i < count; ++i, ++n) {
            const QString table = QString::fromLatin1(tables[n % 6]);
            const QString column = QString::fromLatin1(columns[(n / 6) % 7]);
            QString text;
            switch (n % 4) {
            case 0: text = QStringLiteral("SELECT * FROM %1 WHERE %2 = %3").arg(table, column).arg(n); break;
            case 1:
                // With the table and column filled in, %3 becomes n % 1000 and the lone % signs
                // stay, so n = 1001 gives LIKE '%1%'.
                text = QStringLiteral("SELECT o.id, o.customer, o.city, c.note\r\nFROM %1 o\r\nJOIN customers c ON c.id = "
                                      "o.customer_id\r\nWHERE o.%2 LIKE '%%3%' AND o.created >= '2025-01-01'")
                           .arg(table, column).arg(n % 1000);
                break;
            case 2: text = QStringLiteral("UPDATE %1 SET %2 = '值 %3' WHERE id = %3").arg(table, column).arg(n); break;
            default: text = QStringLiteral("DELETE FROM %1 WHERE id < %2 AND status <> 'open'").arg(table).arg(n); break;
            }
            // Statements are five minutes apart from midnight. The largest offset, 273 × 300 s,
            // stays below a day, so no time repeats within a file.
            items.append({QTime(0, 0).addSecs(i * 300 % 86400).toString(QStringLiteral("hh:mm:ss")), text});
        }
        const QByteArray file = DayFileBytes(items);
        bytes += file.size();
        // There is one file per day, named from that day's date.
        QFile out(folder + QStringLiteral("/Qorvane_Log_") + QDate(2025, 1, 1).addDays(d).toString(QStringLiteral("yyyyMMdd"))
                  + QStringLiteral(".xml"));
        // A failed open or a short write throws, and main reports it and exits with 1.
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            throw std::runtime_error("cannot write the log");
    }
    std::printf("statements=%d\nlog_bytes=%lld\n", n, (long long)bytes);
    return 0;
}

int HistorySearch(const QString& folder, const QString& needle)
{
    QElapsedTimer t;
    t.start();
    // Only the search is timed, over a folder such as history-make writes.
    const LogSearchResult result = SearchSqlLogIn(folder, needle);
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("search_seconds=%.6f\nmatched=%lld\n", seconds, (long long)result.matched);
    return 0;
}
}   // namespace

int main(int argc, char** argv)
{
    UseOneMemoryArena();
    UseSqliteWithoutConnectionLocks();
    // This is set before the QApplication exists, so every mode runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // The five window modes share one setup, and each needs a connection and a select.
        for (const char* mode : {"window", "first-rows", "stall", "cancel", "chart"})
            if (args.size() >= 4 && args[1] == QLatin1String(mode))
                return Window(args[1], args[2], args[3]);
        if (args.size() >= 2 && args[1] == u"autolog")
            return AutoLog();
        if (args.size() >= 3 && args[1] == u"history-make")
            return HistoryMake(args[2]);
        if (args.size() >= 4 && args[1] == u"history-search")
            return HistorySearch(args[2], args[3]);
    } catch (const std::exception& e) {
        // A standard exception from any mode prints its message and exits with 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Any other argument list falls through to the usage text and exits with 2.
    std::fprintf(stderr, "usage: workspace_bench window|first-rows|stall|cancel|chart <connection> <select> | autolog | history-make <folder> | "
                         "history-search <folder> <text>\n");
    return 2;
}
