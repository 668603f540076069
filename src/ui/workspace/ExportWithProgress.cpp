#include "workspace/ExportWithProgress.h"

#include "base/AppError.h"
#include "lang/LanguageText.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

ExportReport SaveTableShowingProgress(QWidget* parent, const QString& path, ExportFormat format,
                                      const TableSource& table)
{
    if (table.rowCount() <= kExportProgressFrom)
        return SaveTable(path, format, table);
    QProgressDialog dialog(OwnText("Saving %1 records…", "正在保存 %1 条记录…").arg(table.rowCount()),
                           OwnText("Cancel", "取消"), 0, table.rowCount(), parent);
    dialog.setObjectName(QString::fromLatin1(kExportProgressName));
    dialog.setWindowTitle(OwnText("Save as", "另存为"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.show();

    // The file is written on a thread of its own; this one shows how far it came and takes a
    // cancel, its event loop running as usual meanwhile.
    std::atomic<qint64> done{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> shown{false};   // the dialog has taken its first look: a cancel from now on counts
    ExportReport report;
    std::exception_ptr failure;
    QEventLoop wait;
    std::thread writer([&] {
        try {
            report = SaveTable(path, format, table, [&](qint64 written, qint64) {
                done = written;
                for (int i = 0; i < 200 && !shown.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return !cancelled.load();
            });
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&wait, [&wait] { wait.quit(); }, Qt::QueuedConnection);
    });
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &dialog, [&] {
        if (dialog.wasCanceled())
            cancelled = true;
        shown = true;
        dialog.setValue(int(done.load()));
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { cancelled = true; });
    progress.start(20);
    wait.exec();
    writer.join();
    if (failure)
        std::rethrow_exception(failure);
    return report;
}
