#pragma once
// SqlFileDialog (the SQL file manager, form TSqlFileFRM): the statements of one day of the automatic log, with their times; the chosen
// one goes to the top of the SQL editor.
#include <QDialog>

class QPushButton;
class QTreeWidget;
class QsciScintilla;

class SqlFileDialog : public QDialog {
    Q_OBJECT
public:
    SqlFileDialog(QsciScintilla* editor, QWidget* parent = nullptr);

    void fill(const QString& dayFile);
    void done(int result) override;   // FormCloseQuery

    QTreeWidget* statementList;
    QPushButton* okButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QsciScintilla* m_editor;
};

void ShowSqlFileManager(const QString& dayFile, QsciScintilla* editor, QWidget* parent);
