#pragma once
// The import dialog: a file (delimited text or a workbook sheet) into a new or an existing table
// of one connection. The first records show at once as they will land; the column types follow
// when the whole file has been read. Reading and importing run off the interface thread (an
// ImportController), so the window stays usable and the import can be cancelled.
#include "db/CatalogTypes.h"
#include "db/SchemaObjects.h"
#include "db/ConnectionProfile.h"
#include "import/FileImport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <optional>

class ImportController;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    // `table`: the table to import into (from the explorer's object list); none for a new table.
    ImportDialog(const QString& connectionName, const ConnectionProfile& profile,
                 const std::optional<SchemaObject>& table, QWidget* parent = nullptr);
    ~ImportDialog() override;

    QLineEdit* fileEdit;
    QPushButton* browseButton;
    QComboBox* typeCombo;
    QComboBox* encodingCombo;
    QLabel* detectedLabel;
    QComboBox* delimiterCombo;
    QComboBox* sheetCombo;
    QCheckBox* headerCheck;
    QCheckBox* backslashCheck;
    QCheckBox* decimalCommaCheck;
    QLineEdit* nullTextEdit;
    QComboBox* dateFormatCombo;
    QRadioButton* newTableRadio;
    QLineEdit* newTableEdit;
    QRadioButton* existingTableRadio;
    QComboBox* tableCombo;
    QCheckBox* emptyFirstCheck;
    QComboBox* mapByCombo;
    QLabel* warningLabel;
    QTableWidget* columnsTable;
    QTableWidget* previewTable;
    QRadioButton* allOrNothingRadio;
    QRadioButton* skipBadRadio;
    QLineEdit* rejectedFileEdit;
    QRadioButton* commitEveryRadio;
    QSpinBox* commitEverySpin;
    QProgressBar* progressBar;
    QLabel* statusLabel;
    QPushButton* importButton;
    QPushButton* closeButton;

    // Asks a question (tests answer it): the button's index, or -1 for none. Defaults to a message box.
    std::function<int(const QString& question, const QStringList& buttons)> ask;
    // Tells the user something (tests read it); defaults to a message box.
    std::function<void(const QString& text, bool failure)> tell;

    // Reads the file named in the file box with the options shown.
    void readFile();
    // Starts the import as set up (after the questions it needs).
    void startImport();
    // The request the dialog's settings make (the mapping and types as shown).
    [[nodiscard]] ImportRequest request() const;
    [[nodiscard]] ImportController* controller() const { return m_controller; }
    [[nodiscard]] bool typesFinal() const { return m_typesFinal; }
    [[nodiscard]] const ImportOutcome& lastOutcome() const { return m_outcome; }

signals:
    void importFinished(const ImportOutcome& outcome);

protected:
    void reject() override;

private:
    void browse();
    void showPreview(const FilePreview& preview);
    void showTypes(const std::vector<ColumnGuess>& guesses, bool final);
    void fillColumns();
    void fillPreviewCells();
    void targetChanged();
    void enableTargetBoxes();
    void tableDescribed(const QList<ColumnDefinition>& fields, qint64 rows, const QString& engine, const QString& error);
    void showProgress(const ImportProgress& p);
    void importEnded(const ImportOutcome& outcome);
    void updateWarning();
    void setRunning(bool running);
    [[nodiscard]] SourceOptions sourceOptions() const;
    [[nodiscard]] GuessOptions guessOptions() const;
    [[nodiscard]] SchemaObject targetTable() const;
    [[nodiscard]] std::optional<ColumnGuess> chosenType(int column) const;

    ImportController* m_controller;
    QString m_connectionName;
    std::optional<SchemaObject> m_initialTable;
    QList<SchemaObject> m_tables;
    FilePreview m_preview;
    std::vector<ColumnGuess> m_guesses;
    bool m_typesFinal = false;
    QList<ColumnDefinition> m_fields;   // of the existing table chosen
    qint64 m_tableRows = 0;
    QString m_engine;                   // a storage engine without transactions, when the table has one
    QString m_connectError;
    QString m_readPath;   // the file last read
    QString m_nameFromFile;   // the new table's name as taken from the file's
    ImportOutcome m_outcome;
    QElapsedTimer m_clock;
    bool m_filling = false;
};
