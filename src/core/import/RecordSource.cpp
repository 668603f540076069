/*
 * Chooses and names where records come from. FileTypeOf and OpenRecordSource pick a reader from
 * the asked type or the file's suffix. ChooseSheet, CellName and WorkbookPlace pick sheets and
 * spell out cell places for workbook sources and their messages.
 */
#include "import/RecordSource.h"

#include "import/DelimitedSource.h"
#include "import/XlsSource.h"
#include "import/XlsxSource.h"

#include "base/AppError.h"
#include "lang/LanguageText.h"

#include <QFileInfo>

qsizetype ChooseSheet(const QStringList& sheets, const QString& asked, const QString& path)
{
    if (sheets.isEmpty())
        throw AppError(OwnText("The workbook \"%1\" has no sheets.", "工作簿“%1”中没有工作表。").arg(path));
    if (asked.isEmpty())
        return 0;
    // An exact name wins; otherwise the first sheet that matches ignoring case is chosen, so
    // asking for "sales" finds "Sales".
    qsizetype chosen = sheets.indexOf(asked);
    for (qsizetype i = 0; chosen < 0 && i < sheets.size(); ++i)
        if (sheets[i].compare(asked, Qt::CaseInsensitive) == 0)
            chosen = i;
    if (chosen < 0)
        throw AppError(OwnText("The workbook has no sheet \"%1\"; its sheets are: %2.", "工作簿中没有工作表“%1”；其工作表为：%2。")
                           .arg(asked, sheets.join(QStringLiteral(", "))));
    return chosen;
}

QString CellName(int column, qint64 row)
{
    QString letters;
    // Letters count in base 26 with no zero digit. Column 27 gives c = 28, which writes B and
    // leaves c = 1, which writes A, giving "AB"; column 25 gives only "Z".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QString WorkbookPlace(const QString& sheet, qint64 row, int field)
{
    QString name = sheet;
    // Any character other than a letter, digit or underscore quotes the whole name, with inner
    // quotes doubled: Bob's sheet becomes 'Bob''s sheet'.
    for (const QChar c : sheet)
        if (!c.isLetterOrNumber() && c != u'_') {
            name = u'\'' + QString(sheet).replace(u'\'', QLatin1String("''")) + u'\'';
            break;
        }
    if (field < 0)
        return OwnText("%1 row %2", "%1 第 %2 行").arg(name).arg(row);
    return name + u'!' + CellName(field, row);
}

ImportFileType FileTypeOf(const QString& path, ImportFileType asked)
{
    if (asked != ImportFileType::Guess)
        return asked;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx" || suffix == u"xlsm")
        return ImportFileType::Xlsx;
    if (suffix == u"xls")
        return ImportFileType::Xls;
    return ImportFileType::Delimited;
}

std::unique_ptr<RecordSource> OpenRecordSource(const QString& path, const SourceOptions& options)
{
    switch (FileTypeOf(path, options.type)) {
    case ImportFileType::Xlsx: return std::make_unique<XlsxSource>(path, options);
    case ImportFileType::Xls: return std::make_unique<XlsSource>(path, options);
    // FileTypeOf never returns Guess here, so the default branch handles Delimited.
    default: return std::make_unique<DelimitedSource>(path, options);
    }
}
