// Measures saving a whole result as a grid's Save As writes it (apart from dataset_bench, whose
// memory measurement should not carry the libraries the workbook writers load):
//   export_bench "<odbc string>" "<select>" csv|txt|html|xls|xlsx
// Prints key=value lines (seconds, bytes).
#include "base/MemoryArena.h"
#include "db/OpenSession.h"
#include "db/SessionQuery.h"
#include "db/sqlite/SqliteThreading.h"
#include "dataset/Dataset.h"
#include "export/DatasetTable.h"
#include "export/TableExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    UseOneMemoryArena();
    UseSqliteWithoutConnectionLocks();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: export_bench <connection> <select> csv|txt|htm|rtf|xls|xlsx\n");
        return 2;
    }
    int format = 0;
    for (int f = 1; f <= kExportFormatCount; ++f)
        if (ExportExtension(ExportFormat(f)) == args[3])
            format = f;
    if (format == 0) {
        std::fprintf(stderr, "unknown format %s\n", qPrintable(args[3]));
        return 2;
    }
    try {
        const std::unique_ptr<Session> c = OpenSession(ProfileOfString(args[1]));
        Dataset d;
        FillDataset(d, *c, args[2]);
        const QString path = QDir::temp().filePath(
            QStringLiteral("kestrine-bench-%1.%2").arg(QCoreApplication::applicationPid()).arg(args[3]));
        QElapsedTimer t;
        t.start();
        SaveTable(path, ExportFormat(format), DatasetTable(d));
        std::printf("rows=%lld\nexport_seconds=%.4f\nexport_bytes=%lld\n", (long long)d.recordCount(),
                    t.nsecsElapsed() / 1e9, (long long)QFileInfo(path).size());
        QFile::remove(path);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
