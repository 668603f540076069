/*
 * Reads an .xls worksheet with libfreexl. The constructor opens the workbook, lists its sheet
 * names, chooses one with ChooseSheet, selects it and reads its row and column counts. next() then
 * walks the rows in order, turning each cell into a DelimitedField. It skips rows with no values
 * and drops trailing empty cells. Each failure path in the constructor closes the handle itself,
 * because a throwing constructor never reaches the destructor.
 */
#include "import/XlsSource.h"

#include "base/AppError.h"
#include "lang/LanguageText.h"

#include <QFile>
#include <QLocale>
#include <freexl.h>

XlsSource::XlsSource(const QString& path, const SourceOptions& options)
{
    if (!QFile::exists(path))
        throw AppError(OwnText("The file \"%1\" cannot be read: it does not exist.", "无法读取文件“%1”：文件不存在。").arg(path));
    // freexl_open can leave a handle even when it fails, so it is closed and cleared before
    // throwing.
    if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        throw AppError(OwnText("The file \"%1\" is not an .xls workbook that can be read (it may be damaged, cut short, "
                               "protected by a password, or of another type).",
                               "文件“%1”不是可读取的 .xls 工作簿（可能已损坏、不完整、受密码保护或为其他类型）。")
                           .arg(path));
    }
    unsigned count = 0;
    freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
        // A sheet without a name is listed as "Sheet" plus its 1-based position, so the list keeps
        // one entry per index for ChooseSheet.
        m_description.sheets << (name ? QString::fromUtf8(name) : QStringLiteral("Sheet%1").arg(i + 1));
    }
    qsizetype chosen = 0;
    // ChooseSheet can throw when the requested sheet is absent; the open handle is closed first
    // and the error rethrown unchanged.
    try {
        chosen = ChooseSheet(m_description.sheets, options.sheet, path);
    } catch (const AppError&) {
        freexl_close(m_handle);
        throw;
    }
    m_description.type = ImportFileType::Xls;
    m_description.sheet = m_description.sheets[chosen];
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(chosen)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK) {
        freexl_close(m_handle);
        throw AppError(OwnText("The workbook's sheet \"%1\" cannot be read: the file is damaged.",
                               "无法读取工作簿的工作表“%1”：文件已损坏。")
                           .arg(m_description.sheet));
    }
}

XlsSource::~XlsSource()
{
    if (m_handle)
        freexl_close(m_handle);
}

QString XlsSource::placeOf(qint64 line, int field) const
{
    return WorkbookPlace(m_description.sheet, line, field);
}

bool XlsSource::next(DelimitedRecord& record)
{
    record.fields.clear();
    // m_row advances before the row is read, so done() counts rows consumed. Once a cell fails,
    // m_error is set and every later call returns false at once.
    while (m_row < m_rows && m_error.isEmpty()) {
        const unsigned row = m_row++;
        for (unsigned short c = 0; c < m_columns; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(m_handle, row, c, &cell) != FREEXL_OK) {
                // The row index is 0-based here, so 1 is added for the 1-based place shown to the
                // user.
                m_error = OwnText("The cell %1 cannot be read: the file is damaged.", "无法读取单元格 %1：文件已损坏。")
                              .arg(placeOf(row + 1, c));
                return false;
            }
            DelimitedField field;
            switch (cell.type) {
            case FREEXL_CELL_INT: field.text = QString::number(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE:
                // Doubles use the shortest text that reads back as the same value, e.g. 0.1 stays
                // "0.1".
                field.text = QString::number(cell.value.double_value, 'g', QLocale::FloatingPointShortest);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                field.text = QString::fromUtf8(cell.value.text_value);
                // Text cells are marked quoted so an empty text cell is told apart from an absent
                // one.
                field.quoted = true;
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: field.text = QString::fromUtf8(cell.value.text_value); break;
            // Any other cell type, such as an empty cell, is marked absent.
            default: field.absent = true; break;
            }
            record.fields.push_back(std::move(field));
        }
        // Trailing absent cells are dropped; a row left with no fields is skipped and the loop
        // moves to the next row.
        while (!record.fields.empty() && record.fields.back().absent)
            record.fields.pop_back();
        if (!record.fields.empty()) {
            // record.line is 1-based, matching the place used in error messages.
            record.line = row + 1;
            return true;
        }
    }
    return false;
}
