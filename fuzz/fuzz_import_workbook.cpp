// Reading an .xlsx sheet to import: the workbook's parts as the input gives them (workbook,
// relationships, shared strings, styles, the sheet, separated by the byte 0x1E), stored in a zip
// the reader opens, so that the XML each part holds is what varies. Every record is read.
#include "FuzzSupport.h"
#include "base/AppError.h"
#include "import/XlsxSource.h"

#include <QList>
#include <minizip/zip.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
bool Store(zipFile zip, const char* name, const QByteArray& bytes)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const QList<QByteArray> parts = FuzzBytes(data, size).split('\x1e');
    static const char* const names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                        "xl/styles.xml", "xl/worksheets/sheet1.xml"};
    const int fd = memfd_create("workbook", 0);
    if (fd < 0)
        return 0;
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    bool stored = zip != nullptr;
    for (qsizetype i = 0; stored && i < parts.size() && i < 5; ++i)
        stored = Store(zip, names[i], parts[i]);
    if (zip)
        zipClose(zip, nullptr);
    if (stored) {
        try {
            SourceOptions options;
            XlsxSource source(QString::fromLatin1(path), options);
            DelimitedRecord record;
            for (int n = 0; n < 100000 && source.next(record); ++n)
                (void)source.placeOf(record.line, int(record.fields.size()) - 1);
        } catch (const AppError&) {
        }
    }
    close(fd);
    return 0;
}
