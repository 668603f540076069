#include "workspace/ExportWithProgress.h"

#include "lang/LanguageText.h"

#include <QCoreApplication>
#include <QProgressDialog>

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
    const ExportProgress progress = [&dialog](qint64 done, qint64) {
        dialog.setValue(int(done));
        QCoreApplication::processEvents();
        return !dialog.wasCanceled();
    };
    return SaveTable(path, format, table, progress);
}
