#include "workspace/ExportWithProgress.h"

#include "base/AppError.h"
#include "execution/TaskWorker.h"
#include "lang/LanguageText.h"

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

    // The file is written on a task worker; the dialog shows how far it came and takes a cancel
    // until the worker is done, which closes it.
    auto done = std::make_shared<std::atomic<qint64>>(0);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto shown = std::make_shared<std::atomic<bool>>(false);   // the dialog has taken its first look: a cancel from now on counts
    auto report = std::make_shared<ExportReport>();
    auto failure = std::make_shared<std::exception_ptr>();
    bool finished = false;
    TaskWorker writer;
    writer.post(
        [=, &table](const std::atomic<bool>& stop) {
            try {
                *report = SaveTable(path, format, table, [&](qint64 written, qint64) {
                    *done = written;
                    for (int i = 0; i < 200 && !shown->load(); ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    return !cancelled->load() && !stop.load();
                });
            } catch (...) {
                *failure = std::current_exception();
            }
        },
        [&] {
            finished = true;
            dialog.done(0);
        });
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &dialog, [&] {
        if (dialog.wasCanceled())
            *cancelled = true;
        *shown = true;
        dialog.setValue(int(done->load()));
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { *cancelled = true; });
    progress.start(20);
    // A cancel keeps the dialog until the writer has let the file go.
    while (!finished)
        dialog.exec();
    if (*failure)
        std::rethrow_exception(*failure);
    return *report;
}
