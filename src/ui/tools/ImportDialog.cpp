/*
 * Collects how to read a file, where to put its rows and how to run the load, and drives an
 * ImportController that does the work and answers through signals. A read goes from readFile to
 * the controller; filePreviewed brings quick types from the preview records, and typesGuessed
 * later brings types from the whole file, both through showTypes. Choosing a target calls
 * describeTable, and tableDescribed supplies the fields to map onto. fillColumns rebuilds the
 * column table and then fillPreviewCells redraws the preview from it. startImport checks the
 * inputs, builds request() and starts the controller, whose progressed and finished signals update
 * the dialog.
 */
#include "tools/ImportDialog.h"

#include "import/ImportController.h"
#include "import/TypeGuess.h"
#include "lang/LanguageText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The order in which each column's type box lists the types; the boxes are searched by data, so
// this order only affects what the user sees.
constexpr ImportType kTypes[] = {ImportType::Integer, ImportType::Decimal, ImportType::Double, ImportType::Date,
                                 ImportType::Time,    ImportType::Timestamp, ImportType::Bytes, ImportType::Text};

// Fallback date form used by chosenType when a column is switched to Date or Timestamp and neither
// the guess nor the date box gives a form.
const QString kIsoDate = QStringLiteral("yyyy-MM-dd");

// Divides by 1024 * 1024 and formats with one decimal in the current locale; 1572864 bytes become
// "1.5 MB" in an English locale.
QString Megabytes(qint64 bytes)
{
    return QLocale().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Always groups digits the English way, whatever the user's locale: 1234567 becomes "1,234,567".
QString Number(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// Picks the unit by range: 45 gives "45 s", 75 gives "1 min 15 s", and 3725 gives "1 h 2 min"
// (3725 / 60 = 62, 62 % 60 = 2), dropping the seconds above an hour.
QString Duration(qint64 seconds)
{
    if (seconds < 60)
        return OwnText("%1 s", "%1 秒").arg(seconds);
    if (seconds < 3600)
        return OwnText("%1 min %2 s", "%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
    return OwnText("%1 h %2 min", "%1 小时 %2 分").arg(seconds / 3600).arg(seconds / 60 % 60);
}

// An editable box's choice: the data of the item shown, or the text the user typed.
QString ChosenData(const QComboBox* box)
{
    const int at = box->currentIndex();
    // Picking a listed item yields its data, so "Comma ," gives ","; once the user types, the text
    // no longer matches the item's label and is returned as typed.
    if (at >= 0 && box->currentText() == box->itemText(at))
        return box->itemData(at).toString();
    return box->currentText();
}

QString ObjectText(const SchemaObject& o)
{
    // Gives "schema.name", or the bare name when there is no schema. The connected handler adds
    // table items and finds the initial table with this same text, so the two must match.
    return o.schema.isEmpty() ? o.name : o.schema + u'.' + o.name;
}
}   // namespace

ImportDialog::ImportDialog(const QString& connectionName, const ConnectionProfile& profile,
                           const std::optional<SchemaObject>& table, QWidget* parent)
    : QDialog(parent), m_controller(new ImportController(this)), m_connectionName(connectionName), m_initialTable(table)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(OwnText("Import into %1", "导入到 %1").arg(connectionName));
    resize(960, 720);

    // --- the file ---
    fileEdit = new QLineEdit(this);
    fileEdit->setObjectName(QStringLiteral("ImportFileEdit"));
    browseButton = new QPushButton(OwnText("Browse…", "浏览…"), this);
    browseButton->setObjectName(QStringLiteral("ImportBrowseButton"));
    typeCombo = new QComboBox(this);
    typeCombo->setObjectName(QStringLiteral("ImportTypeCombo"));
    typeCombo->addItem(OwnText("By the file's name", "按文件扩展名"), int(ImportFileType::Guess));
    typeCombo->addItem(OwnText("Delimited text (CSV, TXT)", "分隔文本（CSV、TXT）"), int(ImportFileType::Delimited));
    typeCombo->addItem(OwnText("Excel workbook (.xlsx)", "Excel 工作簿（.xlsx）"), int(ImportFileType::Xlsx));
    typeCombo->addItem(OwnText("Excel 97-2003 workbook (.xls)", "Excel 97-2003 工作簿（.xls）"), int(ImportFileType::Xls));
    encodingCombo = new QComboBox(this);
    encodingCombo->setObjectName(QStringLiteral("ImportEncodingCombo"));
    encodingCombo->addItem(OwnText("Detect", "自动检测"), QString());
    // Each listed encoding carries its own name as data, which sourceOptions hands on.
    for (const char* name : {"UTF-8", "UTF-16LE", "UTF-16BE", "GB18030", "GBK", "Big5", "ISO-8859-1", "Windows-1252", "Shift_JIS"})
        encodingCombo->addItem(QString::fromLatin1(name), QString::fromLatin1(name));
    detectedLabel = new QLabel(this);
    detectedLabel->setObjectName(QStringLiteral("ImportDetectedLabel"));
    delimiterCombo = new QComboBox(this);
    delimiterCombo->setObjectName(QStringLiteral("ImportDelimiterCombo"));
    // Editable so any delimiter can be typed; sourceOptions keeps only a single character or the
    // word "tab".
    delimiterCombo->setEditable(true);
    delimiterCombo->addItem(OwnText("Detect", "自动检测"), QString());
    delimiterCombo->addItem(OwnText("Comma ,", "逗号 ,"), QStringLiteral(","));
    delimiterCombo->addItem(OwnText("Semicolon ;", "分号 ;"), QStringLiteral(";"));
    delimiterCombo->addItem(OwnText("Tab", "制表符"), QStringLiteral("\t"));
    delimiterCombo->addItem(OwnText("Pipe |", "竖线 |"), QStringLiteral("|"));
    delimiterCombo->setMinimumContentsLength(14);
    sheetCombo = new QComboBox(this);
    sheetCombo->setObjectName(QStringLiteral("ImportSheetCombo"));
    headerCheck = new QCheckBox(OwnText("The first row names the columns", "首行为列名"), this);
    headerCheck->setObjectName(QStringLiteral("ImportHeaderCheck"));
    headerCheck->setChecked(true);
    backslashCheck = new QCheckBox(OwnText("Backslash escapes (\\\" \\n \\t)", "反斜杠转义（\\\" \\n \\t）"), this);
    backslashCheck->setObjectName(QStringLiteral("ImportBackslashCheck"));
    decimalCommaCheck = new QCheckBox(OwnText("Decimal comma (3,5)", "小数逗号（3,5）"), this);
    decimalCommaCheck->setObjectName(QStringLiteral("ImportDecimalCommaCheck"));
    nullTextEdit = new QLineEdit(this);
    nullTextEdit->setObjectName(QStringLiteral("ImportNullTextEdit"));
    nullTextEdit->setPlaceholderText(OwnText("only empty fields", "仅空字段"));
    dateFormatCombo = new QComboBox(this);
    dateFormatCombo->setObjectName(QStringLiteral("ImportDateFormatCombo"));
    dateFormatCombo->setEditable(true);
    dateFormatCombo->addItem(OwnText("Usual forms", "常见格式"), QString());
    for (const char* f : {"dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "dd.MM.yyyy", "yyyyMMdd"})
        dateFormatCombo->addItem(QString::fromLatin1(f), QString::fromLatin1(f));

    auto* fileBox = new QGroupBox(OwnText("File", "文件"), this);
    auto* fileForm = new QFormLayout(fileBox);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileEdit, 1);
    fileRow->addWidget(browseButton);
    fileForm->addRow(OwnText("File:", "文件："), fileRow);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(typeCombo);
    typeRow->addWidget(new QLabel(OwnText("Sheet:", "工作表："), this));
    typeRow->addWidget(sheetCombo, 1);
    fileForm->addRow(OwnText("Type:", "类型："), typeRow);
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(encodingCombo);
    encodingRow->addWidget(detectedLabel, 1);
    encodingRow->addWidget(new QLabel(OwnText("Delimiter:", "分隔符："), this));
    encodingRow->addWidget(delimiterCombo);
    fileForm->addRow(OwnText("Encoding:", "编码："), encodingRow);
    auto* checks = new QHBoxLayout;
    checks->addWidget(headerCheck);
    checks->addWidget(backslashCheck);
    checks->addWidget(decimalCommaCheck);
    checks->addStretch();
    fileForm->addRow(checks);
    auto* valuesRow = new QHBoxLayout;
    valuesRow->addWidget(nullTextEdit);
    valuesRow->addWidget(new QLabel(OwnText("Dates:", "日期："), this));
    valuesRow->addWidget(dateFormatCombo);
    fileForm->addRow(OwnText("NULL text:", "NULL 文本："), valuesRow);

    // --- the target ---
    newTableRadio = new QRadioButton(OwnText("New table:", "新表："), this);
    newTableRadio->setObjectName(QStringLiteral("ImportNewTableRadio"));
    newTableEdit = new QLineEdit(this);
    newTableEdit->setObjectName(QStringLiteral("ImportNewTableEdit"));
    existingTableRadio = new QRadioButton(OwnText("Existing table:", "已有的表："), this);
    existingTableRadio->setObjectName(QStringLiteral("ImportExistingTableRadio"));
    tableCombo = new QComboBox(this);
    tableCombo->setObjectName(QStringLiteral("ImportTableCombo"));
    emptyFirstCheck = new QCheckBox(OwnText("Empty it first", "先清空"), this);
    emptyFirstCheck->setObjectName(QStringLiteral("ImportEmptyFirstCheck"));
    mapByCombo = new QComboBox(this);
    mapByCombo->setObjectName(QStringLiteral("ImportMapByCombo"));
    mapByCombo->addItem(OwnText("Columns by name", "按名称对应列"));
    mapByCombo->addItem(OwnText("Columns by position", "按位置对应列"));
    warningLabel = new QLabel(this);
    warningLabel->setObjectName(QStringLiteral("ImportWarningLabel"));
    warningLabel->setWordWrap(true);
    warningLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* targetBox = new QGroupBox(OwnText("Into", "导入到"), this);
    auto* targetGrid = new QGridLayout(targetBox);
    targetGrid->addWidget(newTableRadio, 0, 0);
    targetGrid->addWidget(newTableEdit, 0, 1);
    targetGrid->addWidget(existingTableRadio, 1, 0);
    targetGrid->addWidget(tableCombo, 1, 1);
    targetGrid->addWidget(emptyFirstCheck, 1, 2);
    targetGrid->addWidget(mapByCombo, 1, 3);
    targetGrid->addWidget(warningLabel, 2, 0, 1, 4);
    targetGrid->setColumnStretch(1, 1);
    // Makes the two target choices exclusive of each other within the group.
    auto* targetGroup = new QButtonGroup(this);
    targetGroup->addButton(newTableRadio);
    targetGroup->addButton(existingTableRadio);

    // --- columns and preview ---
    columnsTable = new QTableWidget(0, 4, this);
    columnsTable->setObjectName(QStringLiteral("ImportColumnsTable"));
    columnsTable->setHorizontalHeaderLabels({OwnText("File column", "文件列"), OwnText("Field", "字段"),
                                             OwnText("Type", "类型"), OwnText("Decided by", "依据的值")});
    columnsTable->horizontalHeader()->setStretchLastSection(true);
    columnsTable->verticalHeader()->hide();
    previewTable = new QTableWidget(0, 0, this);
    previewTable->setObjectName(QStringLiteral("ImportPreviewTable"));
    previewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(columnsTable);
    split->addWidget(previewTable);
    // Gives the preview twice the column table's share of any extra height.
    split->setStretchFactor(1, 2);

    // --- how it runs ---
    allOrNothingRadio = new QRadioButton(OwnText("All rows or none", "全部导入或全不导入"), this);
    allOrNothingRadio->setObjectName(QStringLiteral("ImportAllOrNothingRadio"));
    allOrNothingRadio->setChecked(true);
    skipBadRadio = new QRadioButton(OwnText("Skip bad rows, write them to:", "跳过错误行，写入："), this);
    skipBadRadio->setObjectName(QStringLiteral("ImportSkipBadRadio"));
    rejectedFileEdit = new QLineEdit(this);
    rejectedFileEdit->setObjectName(QStringLiteral("ImportRejectedFileEdit"));
    commitEveryRadio = new QRadioButton(OwnText("Commit every", "每隔"), this);
    commitEveryRadio->setObjectName(QStringLiteral("ImportCommitEveryRadio"));
    commitEverySpin = new QSpinBox(this);
    commitEverySpin->setObjectName(QStringLiteral("ImportCommitEverySpin"));
    commitEverySpin->setRange(1, 100000000);
    commitEverySpin->setValue(100000);
    commitEverySpin->setSuffix(OwnText(" rows", " 行提交一次"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(allOrNothingRadio);
    modeRow->addWidget(skipBadRadio);
    modeRow->addWidget(rejectedFileEdit, 1);
    modeRow->addWidget(commitEveryRadio);
    modeRow->addWidget(commitEverySpin);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ImportProgressBar"));
    // The range is in thousandths, which showProgress fills with done * 1000 / total.
    progressBar->setRange(0, 1000);
    progressBar->setValue(0);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("ImportStatusLabel"));
    statusLabel->setWordWrap(true);
    importButton = new QPushButton(OwnText("Import", "导入"), this);
    importButton->setObjectName(QStringLiteral("ImportStartButton"));
    // Enter in a box reads the file again or takes the value; only a click imports.
    for (QPushButton* button : {browseButton, importButton})
        button->setAutoDefault(false);
    closeButton = new QPushButton(OwnText("Close", "关闭"), this);
    closeButton->setObjectName(QStringLiteral("ImportCloseButton"));
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progressBar, 1);
    buttons->addWidget(importButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileBox);
    layout->addWidget(targetBox);
    layout->addWidget(split, 1);
    layout->addLayout(modeRow);
    layout->addWidget(statusLabel);
    layout->addLayout(buttons);

    // Returns the index of the answer clicked. The first answer takes the accept role and the
    // others the reject role, and a Cancel button is added. Cancel or closing the box clicks no
    // button of made, so indexOf gives -1; with answers {A, B}, A gives 0, B gives 1 and Cancel
    // gives -1.
    ask = [this](const QString& question, const QStringList& answers) {
        QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
        QList<QAbstractButton*> made;
        for (const QString& a : answers)
            made << box.addButton(a, made.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        return int(made.indexOf(box.clickedButton()));
    };
    // Failures show as a warning box and everything else as an information box, both modal.
    tell = [this](const QString& text, bool failure) {
        if (failure)
            QMessageBox::warning(this, windowTitle(), text);
        else
            QMessageBox::information(this, windowTitle(), text);
    };

    // --- behaviour ---
    connect(browseButton, &QPushButton::clicked, this, &ImportDialog::browse);
    // editingFinished fires on Enter and on losing focus; comparing with m_readPath keeps a mere
    // focus change from reading the same file again.
    connect(fileEdit, &QLineEdit::editingFinished, this, [this] {
        if (fileEdit->text() != m_readPath)
            readFile();
    });
    // activated fires only on a user's choice, not on setCurrentIndex. That is why browse and
    // startImport call readFile themselves after changing boxes.
    for (QComboBox* box : {typeCombo, encodingCombo, dateFormatCombo})
        connect(box, &QComboBox::activated, this, &ImportDialog::readFile);
    connect(delimiterCombo, &QComboBox::activated, this, &ImportDialog::readFile);
    // Typed delimiters and date forms reread the file once editing ends.
    connect(delimiterCombo->lineEdit(), &QLineEdit::editingFinished, this, &ImportDialog::readFile);
    connect(dateFormatCombo->lineEdit(), &QLineEdit::editingFinished, this, &ImportDialog::readFile);
    connect(sheetCombo, &QComboBox::activated, this, &ImportDialog::readFile);
    // toggled also fires on programmatic changes; headerCheck is checked before this connection,
    // so construction starts no read.
    for (QCheckBox* box : {headerCheck, backslashCheck, decimalCommaCheck})
        connect(box, &QCheckBox::toggled, this, &ImportDialog::readFile);
    connect(nullTextEdit, &QLineEdit::editingFinished, this, &ImportDialog::readFile);
    // One signal covers both radios, since checking either one toggles newTableRadio.
    connect(newTableRadio, &QRadioButton::toggled, this, &ImportDialog::targetChanged);
    connect(tableCombo, &QComboBox::activated, this, &ImportDialog::targetChanged);
    connect(mapByCombo, &QComboBox::activated, this, &ImportDialog::fillColumns);
    connect(emptyFirstCheck, &QCheckBox::toggled, this, &ImportDialog::updateWarning);
    connect(skipBadRadio, &QRadioButton::toggled, this, [this](bool on) {
        // The rejected rows go beside the file unless the user names another place.
        if (on && rejectedFileEdit->text().isEmpty() && !fileEdit->text().isEmpty()) {
            const QFileInfo file(fileEdit->text());
            // Uses completeBaseName, so /data/orders.v2.csv gives /data/orders.v2.rejected.csv.
            rejectedFileEdit->setText(file.dir().filePath(file.completeBaseName() + QStringLiteral(".rejected.csv")));
        }
    });
    connect(importButton, &QPushButton::clicked, this, &ImportDialog::startImport);
    connect(closeButton, &QPushButton::clicked, this, &ImportDialog::reject);
    // fillColumns fires itemChanged for every item it sets; m_filling silences those, and
    // fillColumns redraws the preview once at its end. User edits, such as renaming a new table's
    // field, redraw at once.
    connect(columnsTable, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            fillPreviewCells();
    });

    connect(m_controller, &ImportController::filePreviewed, this, &ImportDialog::showPreview);
    connect(m_controller, &ImportController::fileFailed, this, [this](const QString& error) {
        // A failed read empties the preview and the guesses, so the column table and preview clear
        // before the error is shown.
        m_preview = FilePreview();
        m_guesses.clear();
        fillColumns();
        statusLabel->setText(error);
    });
    connect(m_controller, &ImportController::guessProgress, this, [this](qint64 done, qint64 total) {
        // The total > 0 test keeps the percentage done * 100 / total from dividing by zero.
        if (total > 0)
            statusLabel->setText(OwnText("Reading the whole file for the column types: %1 %", "正在读取整个文件以确定列类型：%1 %")
                                     .arg(done * 100 / total));
    });
    connect(m_controller, &ImportController::typesGuessed, this,
            [this](const std::vector<ColumnGuess>& guesses) { showTypes(guesses, true); });
    connect(m_controller, &ImportController::connected, this, [this](const QString& error, const QList<SchemaObject>& tables) {
        m_connectError = error;
        m_tables = tables;
        // The status is only replaced while no file is chosen, so a read already under way keeps
        // its message.
        if (fileEdit->text().isEmpty())
            statusLabel->setText(error.isEmpty() ? OwnText("Connected to %1. Choose the file to import.", "已连接 %1。请选择要导入的文件。")
                                                       .arg(m_connectionName)
                                                 : error);
        tableCombo->clear();
        for (const SchemaObject& t : tables)
            tableCombo->addItem(ObjectText(t));
        // The table list has just been rebuilt from the session, so the initial table is selected
        // again by its display text.
        if (m_initialTable) {
            const int at = tableCombo->findText(ObjectText(*m_initialTable));
            if (at >= 0)
                tableCombo->setCurrentIndex(at);
        }
        // The session now exists, so targetChanged can describe the chosen table.
        targetChanged();
        updateWarning();
    });
    connect(m_controller, &ImportController::tableDescribed, this, &ImportDialog::tableDescribed);
    connect(m_controller, &ImportController::progressed, this, &ImportDialog::showProgress);
    connect(m_controller, &ImportController::finished, this, &ImportDialog::importEnded);

    // For an existing table, newTableRadio stays unchecked and never toggles, so targetChanged
    // waits for the connected signal. Checking newTableRadio toggles it and runs targetChanged at
    // once.
    if (m_initialTable) {
        existingTableRadio->setChecked(true);
        tableCombo->addItem(ObjectText(*m_initialTable));
    } else {
        newTableRadio->setChecked(true);
    }
    statusLabel->setText(OwnText("Connecting to %1…", "正在连接 %1…").arg(connectionName));
    // Connecting runs asynchronously, and its result arrives through the connected signal.
    m_controller->openConnection(profile);
    updateWarning();
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::reject()
{
    // While an import runs, Escape and the Close button, which reads Cancel then, ask the
    // controller to cancel and leave the dialog open; importEnded puts the button back.
    if (m_controller->importing()) {
        m_controller->cancel();
        statusLabel->setText(OwnText("Cancelling…", "正在取消…"));
        return;
    }
    QDialog::reject();
}

void ImportDialog::browse()
{
    const QString path = QFileDialog::getOpenFileName(
        this, OwnText("File to import", "要导入的文件"), fileEdit->text(),
        OwnText("Data files (*.csv *.txt *.tsv *.xlsx *.xls);;All files (*)", "数据文件 (*.csv *.txt *.tsv *.xlsx *.xls);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    fileEdit->setText(path);
    sheetCombo->clear();
    encodingCombo->setCurrentIndex(0);
    delimiterCombo->setCurrentIndex(0);
    readFile();
}

SourceOptions ImportDialog::sourceOptions() const
{
    SourceOptions o;
    o.type = ImportFileType(typeCombo->currentData().toInt());
    o.encoding = encodingCombo->currentData().toString();
    if (encodingCombo->currentIndex() > 0 && o.encoding.isEmpty())
        o.encoding = encodingCombo->currentText();
    // A typed "tab", in any case, becomes the tab character. Any delimiter that is not exactly one
    // character, including Detect's data, becomes a null QChar.
    QString delimiter = ChosenData(delimiterCombo);
    if (delimiter.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
        delimiter = QStringLiteral("\t");
    o.format.delimiter = delimiter.size() == 1 ? delimiter.front() : QChar();
    o.format.backslashEscapes = backslashCheck->isChecked();
    o.sheet = sheetCombo->currentText();
    return o;
}

GuessOptions ImportDialog::guessOptions() const
{
    GuessOptions g;
    g.decimalComma = decimalCommaCheck->isChecked();
    g.dateFormat = ChosenData(dateFormatCombo);
    g.nullText = nullTextEdit->text();
    return g;
}

void ImportDialog::readFile()
{
    // Nothing is read without a path or while importing. m_readPath is remembered so the file
    // box's editingFinished can skip unchanged paths.
    if (fileEdit->text().isEmpty() || m_controller->importing())
        return;
    // New types are provisional until typesGuessed arrives; until then request() sends no column
    // types.
    m_typesFinal = false;
    m_readPath = fileEdit->text();
    statusLabel->setText(OwnText("Reading %1…", "正在读取 %1…").arg(QFileInfo(fileEdit->text()).fileName()));
    m_controller->readFile(fileEdit->text(), sourceOptions(), headerCheck->isChecked(), guessOptions());
}

void ImportDialog::showPreview(const FilePreview& preview)
{
    m_preview = preview;
    const SourceDescription& d = preview.description;
    // Every type other than delimited text is handled as a workbook: encoding, delimiter and
    // backslash options switch off and the sheet box switches on.
    const bool workbook = d.type != ImportFileType::Delimited;
    encodingCombo->setEnabled(!workbook);
    delimiterCombo->setEnabled(!workbook);
    backslashCheck->setEnabled(!workbook);
    sheetCombo->setEnabled(workbook);
    if (workbook) {
        detectedLabel->clear();
        // The sheet list is only reloaded when the number of sheets differs; the sheet actually
        // read is then shown as current.
        if (sheetCombo->count() != d.sheets.size()) {
            sheetCombo->clear();
            sheetCombo->addItems(d.sheets);
        }
        sheetCombo->setCurrentText(d.sheet);
    } else {
        // Names where the encoding came from: the user's choice, a byte-order mark, or otherwise
        // detection.
        const QString how = d.encodingHow == u"user" ? OwnText("chosen", "已选择")
                            : d.encodingHow == u"BOM" ? OwnText("byte-order mark", "字节顺序标记")
                                                      : OwnText("detected", "检测得出");
        detectedLabel->setText(OwnText("Read as %1 (%2)", "按 %1 读取（%2）").arg(d.encoding, how));
        // While Detect is chosen, its label shows what was found, using a listed label where there
        // is one (at > 0): a detected ';' gives "Detect: Semicolon ;", and an unlisted character
        // is shown raw.
        if (delimiterCombo->currentIndex() == 0) {
            const int at = delimiterCombo->findData(QString(d.delimiter));
            delimiterCombo->setItemText(0, OwnText("Detect: %1", "自动检测：%1")
                                               .arg(at > 0 ? delimiterCombo->itemText(at) : QString(d.delimiter)));
        }
    }
    // The new table is named after the file until the user names it.
    if (newTableEdit->text().isEmpty() || newTableEdit->text() == m_nameFromFile) {
        // m_nameFromFile remembers the automatic name, so a name the user typed survives reading
        // another file.
        m_nameFromFile = QFileInfo(fileEdit->text()).completeBaseName();
        newTableEdit->setText(m_nameFromFile);
    }
    // Types from the first records at once; those of the whole file follow.
    std::vector<ColumnTypeGuesser> guessers(std::size_t(preview.columns.size()), ColumnTypeGuesser(guessOptions()));
    // One guesser per column; fields beyond the column count are ignored, and records shorter than
    // it leave the last guessers unfed. Absent fields count as empty strings.
    for (const DelimitedRecord& r : preview.records)
        for (std::size_t i = 0; i < r.fields.size() && i < guessers.size(); ++i)
            guessers[i].add(r.fields[i].absent ? QString() : r.fields[i].text, r.fields[i].quoted);
    std::vector<ColumnGuess> guesses;
    for (const ColumnTypeGuesser& g : guessers)
        guesses.push_back(g.guess());
    statusLabel->setText(OwnText("%1 columns; the first %2 records are shown. Reading the whole file for the column types…",
                                 "%1 列；显示前 %2 条记录。正在读取整个文件以确定列类型…")
                             .arg(preview.columns.size())
                             .arg(preview.records.size()));
    showTypes(guesses, false);
}

void ImportDialog::showTypes(const std::vector<ColumnGuess>& guesses, bool final)
{
    m_guesses = guesses;
    // Non-final guesses also clear m_typesFinal, so a later preview makes request() omit the types
    // again.
    m_typesFinal = final;
    if (final)
        statusLabel->setText(OwnText("The column types are read from the whole file.", "列类型已根据整个文件确定。"));
    fillColumns();
    updateWarning();   // dates that read both ways are named
}

void ImportDialog::enableTargetBoxes()
{
    // Name box for a new table; table, empty-first and map-by boxes for an existing one.
    const bool create = newTableRadio->isChecked();
    newTableEdit->setEnabled(create);
    tableCombo->setEnabled(!create);
    emptyFirstCheck->setEnabled(!create);
    mapByCombo->setEnabled(!create);
}

void ImportDialog::targetChanged()
{
    enableTargetBoxes();
    // The previous table's fields, engine and row count are dropped, so nothing is mapped onto a
    // stale description while a new one is fetched.
    m_fields.clear();
    m_engine.clear();
    m_tableRows = 0;
    // A description is requested only for an existing table with a selection and an open session;
    // it returns through tableDescribed.
    if (!newTableRadio->isChecked() && tableCombo->currentIndex() >= 0 && m_controller->hasSession())
        m_controller->describeTable(targetTable());
    fillColumns();
    updateWarning();
}

SchemaObject ImportDialog::targetTable() const
{
    if (newTableRadio->isChecked())
        return SchemaObjectNamed(newTableEdit->text().trimmed(), m_controller->identifierQuote());
    const int at = tableCombo->currentIndex();
    // tableCombo items are built from m_tables in the same order, so the index matches. Before
    // connecting, m_tables is empty and the combo holds only the initial table, which the next
    // branch returns.
    if (at >= 0 && at < m_tables.size())
        return m_tables[at];
    if (m_initialTable)
        return *m_initialTable;
    return SchemaObjectNamed(tableCombo->currentText(), m_controller->identifierQuote());
}

void ImportDialog::tableDescribed(const QList<ColumnDefinition>& fields, qint64 rows, const QString& engine, const QString& error)
{
    m_fields = fields;
    m_tableRows = rows;
    m_engine = engine;
    if (!error.isEmpty())
        statusLabel->setText(error);
    fillColumns();
    updateWarning();
}

void ImportDialog::fillColumns()
{
    m_filling = true;
    const bool create = newTableRadio->isChecked();
    const QStringList& names = m_preview.columns;
    columnsTable->setRowCount(int(names.size()));
    QStringList fieldNames;
    for (const ColumnDefinition& f : m_fields)
        fieldNames << f.name;
    // Columns map by name only when the file has a header and "by name" is chosen; otherwise they
    // map by position. A new table needs no map.
    const std::vector<int> map =
        create ? std::vector<int>()
               : MapColumns(names, fieldNames, headerCheck->isChecked() && mapByCombo->currentIndex() == 0 ? MapColumnsBy::Name
                                                                                                           : MapColumnsBy::Position);
    for (int i = 0; i < names.size(); ++i) {
        // File columns without a name show as column_1, column_2 and so on, counting from 1.
        auto* source = new QTableWidgetItem(names[i].isEmpty() ? QStringLiteral("column_%1").arg(i + 1) : names[i]);
        source->setFlags(Qt::ItemIsEnabled);
        columnsTable->setItem(i, 0, source);
        const ColumnGuess guess = std::size_t(i) < m_guesses.size() ? m_guesses[std::size_t(i)] : ColumnGuess();
        if (create) {
            // Switching from an existing table leaves a field box in column 1, so it is removed
            // before the name item goes there; the name is editable and an empty name skips the
            // column.
            columnsTable->removeCellWidget(i, 1);
            columnsTable->setItem(i, 1, new QTableWidgetItem(names[i].trimmed().isEmpty() ? QStringLiteral("column_%1").arg(i + 1)
                                                                                            : names[i].trimmed()));
            auto* type = new QComboBox(columnsTable);
            for (const ImportType t : kTypes)
                type->addItem(ImportTypeText(t), int(t));
            type->setCurrentIndex(type->findData(int(guess.type)));
            connect(type, &QComboBox::activated, this, &ImportDialog::fillPreviewCells);
            columnsTable->setCellWidget(i, 2, type);
        } else {
            columnsTable->setItem(i, 1, new QTableWidgetItem);
            auto* field = new QComboBox(columnsTable);
            field->addItem(OwnText("(skipped)", "（跳过）"));
            field->addItems(fieldNames);
            // Index 0 is "(skipped)", so each map entry is shifted by one: field 2 selects item 3,
            // and an entry of -1 selects "(skipped)".
            field->setCurrentIndex(std::size_t(i) < map.size() ? map[std::size_t(i)] + 1 : 0);
            connect(field, &QComboBox::activated, this, &ImportDialog::fillPreviewCells);
            columnsTable->setCellWidget(i, 1, field);
            // In this mode column 2 holds text only, so chosenType finds no box and returns
            // nothing.
            columnsTable->removeCellWidget(i, 2);
            columnsTable->setItem(i, 2, new QTableWidgetItem(ImportTypeText(guess.type)));
        }
        QString decided = guess.decidedBy;
        // A guess that reads both day-first and month-first is flagged in red beside the value it
        // was decided by.
        if (guess.dayMonthAmbiguous)
            decided = OwnText("%1 — day or month first? Choose a date form above", "%1 —— 日在前还是月在前？请在上方选择日期格式")
                          .arg(guess.decidedBy);
        auto* decidedItem = new QTableWidgetItem(decided);
        decidedItem->setFlags(Qt::ItemIsEnabled);
        if (guess.dayMonthAmbiguous)
            decidedItem->setForeground(QColor(0xb0, 0, 0));
        columnsTable->setItem(i, 3, decidedItem);
    }
    columnsTable->resizeColumnsToContents();
    // The flag is cleared before the preview is drawn, so later edits to the table redraw it
    // again.
    m_filling = false;
    fillPreviewCells();
}

// Gives the guess for a column with the type chosen in its box, or nothing when column 2 has no
// box (existing table). Keeping the guessed type returns the guess unchanged, ambiguity included.
// A different type fills defaults: Decimal with no digits or scale gets 14 integer digits and
// scale 4, and Date or Timestamp without a form gets the date box's form or yyyy-MM-dd. The
// ambiguity flag is cleared, since the user chose the type.
std::optional<ColumnGuess> ImportDialog::chosenType(int column) const
{
    const auto* box = qobject_cast<QComboBox*>(columnsTable->cellWidget(column, 2));
    if (!box)
        return std::nullopt;
    ColumnGuess g = std::size_t(column) < m_guesses.size() ? m_guesses[std::size_t(column)] : ColumnGuess();
    const ImportType chosen = ImportType(box->currentData().toInt());
    if (chosen != g.type) {
        if (chosen == ImportType::Decimal && g.integerDigits + g.scale == 0) {
            g.integerDigits = 14;
            g.scale = 4;
        }
        if ((chosen == ImportType::Date || chosen == ImportType::Timestamp) && g.dateFormat.isEmpty())
            g.dateFormat = guessOptions().dateFormat.isEmpty() ? kIsoDate : guessOptions().dateFormat;
        g.type = chosen;
        g.dayMonthAmbiguous = false;
    }
    return g;
}

void ImportDialog::fillPreviewCells()
{
    const QStringList& names = m_preview.columns;
    previewTable->clear();
    previewTable->setColumnCount(int(names.size()));
    previewTable->setRowCount(int(m_preview.records.size()));
    const bool create = newTableRadio->isChecked();
    const GuessOptions options = guessOptions();
    QStringList headers;
    // Per file column: whether the target takes its text as is, whether it is skipped, its date
    // form and whether it uses decimal commas, all decided before any cell is drawn.
    std::vector<bool> text(std::size_t(names.size()), true), skipped(std::size_t(names.size()), false);
    std::vector<QString> dateForms(std::size_t(names.size()));
    std::vector<bool> commas(std::size_t(names.size()), false);
    for (int c = 0; c < names.size(); ++c) {
        if (create) {
            // For a new table, an empty name skips the column, and without a type box the column
            // counts as text.
            const QTableWidgetItem* name = columnsTable->item(c, 1);
            const QString target = name ? name->text().trimmed() : QString();
            skipped[std::size_t(c)] = target.isEmpty();
            headers << (target.isEmpty() ? OwnText("(skipped)", "（跳过）") : target);
            const std::optional<ColumnGuess> g = chosenType(c);
            const ImportType t = g ? g->type : ImportType::Text;
            text[std::size_t(c)] = t == ImportType::Text;
            if (t == ImportType::Date || t == ImportType::Timestamp)
                dateForms[std::size_t(c)] = g->dateFormat;
            commas[std::size_t(c)] = options.decimalComma && (t == ImportType::Decimal || t == ImportType::Double);
        } else {
            const auto* box = qobject_cast<QComboBox*>(columnsTable->cellWidget(c, 1));
            // For an existing table, the field is the box index minus the "(skipped)" item, so
            // index 0 gives -1 and skips the column; the field's type name decides text, date and
            // number handling.
            const int field = box ? box->currentIndex() - 1 : -1;
            skipped[std::size_t(c)] = field < 0;
            headers << (field < 0 ? OwnText("(skipped)", "（跳过）") : m_fields[field].name);
            if (field >= 0) {
                const QString& type = m_fields[field].typeName;
                text[std::size_t(c)] = IsTextTypeName(type);
                if (IsDateTypeName(type))
                    dateForms[std::size_t(c)] = options.dateFormat;
                commas[std::size_t(c)] = options.decimalComma && IsNumberTypeName(type);
            }
        }
    }
    previewTable->setHorizontalHeaderLabels(headers);
    QStringList lines;
    for (int r = 0; r < int(m_preview.records.size()); ++r) {
        const DelimitedRecord& record = m_preview.records[std::size_t(r)];
        // Row headers show each record's line number rather than its place in the preview.
        lines << QString::number(record.line);
        for (int c = 0; c < names.size(); ++c) {
            auto* item = new QTableWidgetItem;
            if (skipped[std::size_t(c)])
                item->setForeground(Qt::gray);
            // A delimited record with fewer fields than columns shows "(missing)" in red; a
            // workbook row just gets an empty placeholder field.
            if (std::size_t(c) >= record.fields.size() && m_preview.description.type == ImportFileType::Delimited) {
                item->setText(OwnText("(missing)", "（缺少）"));
                item->setForeground(QColor(0xb0, 0, 0));
            } else {
                const DelimitedField field =
                    std::size_t(c) < record.fields.size() ? record.fields[std::size_t(c)] : DelimitedField{QString(), false, true};
                // A value that ImportedValue turns into no value shows as grey italic NULL; only
                // comma or date columns are converted to database form.
                std::optional<QString> value = ImportedValue(field, text[std::size_t(c)], options.nullText);
                if (value && (commas[std::size_t(c)] || !dateForms[std::size_t(c)].isEmpty()))
                    value = DatabaseForm(*value, dateForms[std::size_t(c)], commas[std::size_t(c)]);
                if (value) {
                    item->setText(*value);
                } else {
                    item->setText(QStringLiteral("NULL"));
                    QFont italic = item->font();
                    italic.setItalic(true);
                    item->setFont(italic);
                    item->setForeground(Qt::gray);
                }
            }
            previewTable->setItem(r, c, item);
        }
    }
    previewTable->setVerticalHeaderLabels(lines);
    previewTable->resizeColumnsToContents();
    for (int c = 0; c < previewTable->columnCount(); ++c)
        previewTable->setColumnWidth(c, std::min(previewTable->columnWidth(c), 240));
}

// Rebuilds the red warning text from scratch on each call and hides the label when there is
// nothing to say. It also enables the import button only when the controller is neither importing
// nor read-only.
void ImportDialog::updateWarning()
{
    QStringList warnings;
    if (!m_connectError.isEmpty())
        warnings << m_connectError;
    if (m_controller->readOnly())
        warnings << OwnText("This connection is read-only: nothing can be imported into it.", "此连接为只读：不能向其中导入数据。");
    // For an existing table, any engine name reported by tableDescribed brings the warning that
    // rows loaded before a failure stay.
    if (!newTableRadio->isChecked() && !m_engine.isEmpty())
        warnings << OwnText("The table %1 uses %2, which keeps no transactions: if the import fails, the rows loaded before "
                            "the failure stay in it.",
                            "表 %1 使用 %2 存储引擎，不支持事务：导入失败时，失败前已载入的行会留在表中。")
                        .arg(ObjectText(targetTable()), m_engine);
    // Only the first ambiguous column is named, so the warning stays one line.
    for (const ColumnGuess& g : m_guesses)
        if (g.dayMonthAmbiguous) {
            warnings << OwnText("Some dates read as day-first and month-first alike (%1): choose a date form.",
                                "部分日期既可按日在前也可按月在前读取（%1）：请选择日期格式。")
                            .arg(g.decidedBy);
            break;
        }
    warningLabel->setText(warnings.join(u'\n'));
    warningLabel->setVisible(!warnings.isEmpty());
    importButton->setEnabled(!m_controller->importing() && !m_controller->readOnly());
}

// Builds the request from the current state of the boxes. Commit size and rejected file are set
// only when their radio is chosen, and emptying is never asked for a new table. For a new table
// each column takes its name, and its type only once the types are final. For an existing table
// each column takes the chosen field name, or an empty target when skipped.
ImportRequest ImportDialog::request() const
{
    ImportRequest r;
    r.filePath = fileEdit->text();
    r.source = sourceOptions();
    r.header = headerCheck->isChecked();
    r.nullText = nullTextEdit->text();
    r.mapBy = mapByCombo->currentIndex() == 0 ? MapColumnsBy::Name : MapColumnsBy::Position;
    r.table = targetTable();
    r.create = newTableRadio->isChecked();
    r.emptyFirst = !r.create && emptyFirstCheck->isChecked();
    r.guess = guessOptions();
    if (commitEveryRadio->isChecked())
        r.commitEvery = commitEverySpin->value();
    if (skipBadRadio->isChecked())
        r.rejectedFile = rejectedFileEdit->text().trimmed();
    for (int c = 0; c < columnsTable->rowCount(); ++c) {
        ImportColumnChoice choice;
        if (r.create) {
            const QTableWidgetItem* name = columnsTable->item(c, 1);
            choice.target = name ? name->text().trimmed() : QString();
            if (m_typesFinal)
                choice.type = chosenType(c);
        } else {
            const auto* box = qobject_cast<QComboBox*>(columnsTable->cellWidget(c, 1));
            choice.target = box && box->currentIndex() > 0 ? box->currentText() : QString();
        }
        r.columns.push_back(choice);
    }
    return r;
}

void ImportDialog::startImport()
{
    // Checks run in order, and the first failure reports and stops: file, open session, new table
    // name, rejected file.
    if (m_controller->importing())
        return;
    if (fileEdit->text().isEmpty()) {
        tell(OwnText("Choose the file to import.", "请选择要导入的文件。"), true);
        return;
    }
    if (!m_controller->hasSession()) {
        tell(m_connectError.isEmpty() ? OwnText("The connection is not open yet.", "连接尚未打开。") : m_connectError, true);
        return;
    }
    ImportRequest r = request();
    if (r.create && r.table.name.isEmpty()) {
        tell(OwnText("Name the new table.", "请输入新表的名称。"), true);
        return;
    }
    if (skipBadRadio->isChecked() && r.rejectedFile.isEmpty()) {
        tell(OwnText("Name the file the rejected rows are written to.", "请指定写入被拒绝行的文件。"), true);
        return;
    }
    // Only a new table's named columns with final types can still be ambiguous, since request()
    // leaves the type unset before then. The first one found asks day-first or month-first.
    if (r.create) {
        for (qsizetype i = 0; i < qsizetype(r.columns.size()); ++i) {
            const std::optional<ColumnGuess>& g = r.columns[std::size_t(i)].type;
            if (!r.columns[std::size_t(i)].target.isEmpty() && g && g->dayMonthAmbiguous) {
                const int answer = ask(OwnText("The dates of column \"%1\" read as day-first and month-first alike (%2). How are "
                                               "they written?",
                                               "列“%1”的日期既可按日在前也可按月在前读取（%2）。它们是如何书写的？")
                                           .arg(r.columns[std::size_t(i)].target, g->decidedBy),
                                       {OwnText("Day first (dd/MM/yyyy)", "日在前（dd/MM/yyyy）"),
                                        OwnText("Month first (MM/dd/yyyy)", "月在前（MM/dd/yyyy）")});
                if (answer < 0)
                    return;
                // Answer 0 picks item 1 (dd/MM/yyyy) and answer 1 picks item 2 (MM/dd/yyyy), so
                // this depends on the order of the date box's items.
                dateFormatCombo->setCurrentIndex(answer == 0 ? 1 : 2);
                readFile();   // the types again, with the form chosen; the user starts again when they are in
                return;
            }
        }
    }
    // The row count shown comes from tableDescribed; only the one offered button, index 0, goes
    // on, and Cancel gives -1.
    if (r.emptyFirst) {
        const int answer = ask(OwnText("Delete all %1 rows of %2 before importing? They are deleted in the import's "
                                       "transaction, so they come back if it fails.",
                                       "导入前删除 %2 的全部 %1 行？删除在导入的事务中进行，导入失败时这些行会恢复。")
                                   .arg(Number(m_tableRows), ObjectText(r.table)),
                               {OwnText("Delete and Import", "删除并导入")});
        if (answer != 0)
            return;
    }
    // The clock starts before the run, since showProgress and importEnded measure from it.
    m_clock.start();
    setRunning(true);
    progressBar->setValue(0);
    statusLabel->setText(OwnText("Importing into %1…", "正在导入到 %1…").arg(ObjectText(r.table)));
    m_controller->start(r);
}

// Locks every input while running and turns Close into Cancel. When the run ends, the target boxes
// follow the radio again and the import button follows updateWarning's rule.
void ImportDialog::setRunning(bool running)
{
    for (QWidget* w : std::initializer_list<QWidget*>{fileEdit, browseButton, typeCombo, encodingCombo, delimiterCombo,
                                                      sheetCombo, headerCheck, backslashCheck, decimalCommaCheck,
                                                      nullTextEdit, dateFormatCombo, newTableRadio, newTableEdit,
                                                      existingTableRadio, tableCombo, emptyFirstCheck, mapByCombo,
                                                      columnsTable, allOrNothingRadio, skipBadRadio, rejectedFileEdit,
                                                      commitEveryRadio, commitEverySpin})
        w->setEnabled(!running);
    importButton->setEnabled(!running);
    closeButton->setText(running ? OwnText("Cancel", "取消") : OwnText("Close", "关闭"));
    if (!running) {   // the columns stay mapped as the user left them
        enableTargetBoxes();
        updateWarning();
    }
}

void ImportDialog::showProgress(const ImportProgress& p)
{
    // Elapsed time is kept at 0.001 s or more so the rate never divides by zero; the bar is capped
    // at 1000.
    const double seconds = std::max(0.001, double(m_clock.elapsed()) / 1000.0);
    if (p.total > 0)
        progressBar->setValue(int(std::min<qint64>(1000, p.done * 1000 / p.total)));
    QString text = OwnText("%1 rows", "%1 行").arg(Number(p.rows));
    if (p.rows > 0)
        text += OwnText(", %1 rows/s", "，每秒 %1 行").arg(Number(qint64(double(p.rows) / seconds)));
    // Sizes are left out for .xls files.
    if (m_preview.description.type != ImportFileType::Xls && p.total > 0)
        text += OwnText(", %1 of %2", "，已读 %1 / %2").arg(Megabytes(p.done), Megabytes(p.total));
    // Remaining time scales the elapsed time by what is left: 10 s for 25 of 100 gives 10 * 75 /
    // 25 = 30 s. It is shown only while 0 < done < total.
    if (p.total > 0 && p.done > 0 && p.done < p.total)
        text += OwnText(", about %1 left", "，约剩 %1").arg(Duration(qint64(seconds * double(p.total - p.done) / double(p.done))));
    statusLabel->setText(text);
}

void ImportDialog::importEnded(const ImportOutcome& outcome)
{
    m_outcome = outcome;
    // After a successful import into a new table, the table joins m_tables and the combo together,
    // keeping their indexes aligned, so it can be chosen as an existing table.
    if (outcome.succeeded && newTableRadio->isChecked()) {   // more files can go into it now
        m_tables.append(targetTable());
        tableCombo->addItem(ObjectText(m_tables.last()));
    }
    // Controls are unlocked before the message box opens; the table name is worked out again from
    // the boxes as they stand.
    setRunning(false);
    const QString table = ObjectText(request().table);
    if (outcome.succeeded) {
        progressBar->setValue(1000);
        QString text = OwnText("%1 rows imported into %2 in %3.", "已将 %1 行导入到 %2，用时 %3。")
                           .arg(Number(outcome.rows), table, Duration(m_clock.elapsed() / 1000));
        if (outcome.rejected > 0)
            text += u' ' + OwnText("%1 rows were rejected and written to %2.", "%1 行被拒绝，已写入 %2。")
                               .arg(Number(outcome.rejected), rejectedFileEdit->text());
        statusLabel->setText(text);
        tell(text, false);
    } else {
        // "Nothing was imported" is added only when no rows went in.
        const QString text = outcome.rows > 0 ? outcome.error
                                              : outcome.error + u'\n' + OwnText("Nothing was imported.", "没有导入任何内容。");
        statusLabel->setText(text);
        tell(text, true);
    }
    // Signalled after the user has closed the message box, with the same outcome kept in
    // m_outcome.
    emit importFinished(outcome);
}
