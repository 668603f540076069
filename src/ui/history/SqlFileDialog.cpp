/*
 * Lists the statements of one day of the automatic log with their times and, once accepted and
 * confirmed, inserts the first selected one at the very start of the SQL editor. fill() must run
 * before exec(): it reads the day file through ReadDayFile and keeps each statement's exact text
 * on its row. done() is the single exit for every accept path, whether the OK button or a
 * double-click. ShowSqlFileManager builds, fills and runs the dialog modally in that order.
 */
#include "history/SqlFileDialog.h"

#include "dialogs/DialogLanguage.h"
#include "history/AutoLog.h"
#include "history/UserLog.h"
#include "lang/Prompts.h"

#include <Qsci/qsciscintilla.h>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// OK, Cancel and a double-click only call accept() or reject(), so the row check and the insert
// all happen in done(). The Chinese texts set here are defaults that showEvent() replaces.
SqlFileDialog::SqlFileDialog(QsciScintilla* editor, QWidget* parent)
    : QDialog(parent), statementList(new QTreeWidget(this)), okButton(new QPushButton(QStringLiteral("确定"), this)),
      cancelButton(new QPushButton(QStringLiteral("取消"), this)), m_editor(editor)
{
    setObjectName(QStringLiteral("SqlFileFRM"));
    setWindowTitle(QStringLiteral("SQL文件管理器"));
    setFixedSize(506, 345);
    statementList->setObjectName(QStringLiteral("ListView1"));
    statementList->setColumnCount(2);
    statementList->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("SQL命令")});
    statementList->setColumnWidth(0, 100);
    statementList->setColumnWidth(1, 360);
    statementList->setRootIsDecorated(false);
    // Several rows can be selected, but done() uses only the first selected one in list order.
    statementList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    statementList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    statementList->setAllColumnsShowFocus(true);
    statementList->setUniformRowHeights(true);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    okButton->setDefault(true);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(statementList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statementList, 1);
    layout->addLayout(buttons);
}

void SqlFileDialog::fill(const QString& dayFile)
{
    for (const auto& [time, text] : ReadDayFile(dayFile)) {
        // The shown text is flattened to one line: newlines become spaces and carriage returns are
        // dropped, so "a\r\nb" shows as "a b".
        auto* row = new QTreeWidgetItem(statementList, {time, QString(text).replace(u'\n', u' ').remove(u'\r')});
        row->setData(1, Qt::UserRole, text);   // the statement exactly as recorded
        row->setToolTip(1, text);
    }
}

void SqlFileDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Relabels on every show, so the texts follow the language in force when the dialog opens.
    ApplyDialogLanguage([this](const auto& text) {
        okButton->setText(text("0009"));
        cancelButton->setText(text("0010"));
        setWindowTitle(text("SQLFileBut"));
        statementList->setHeaderLabels({text("0015"), text("0016")});
    });
}

void SqlFileDialog::done(int result)
{
    // Cancel, Escape or closing the window ends the dialog without touching the editor.
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    const QTreeWidgetItem* chosen = nullptr;
    // Stops at the first selected row from the top.
    for (int i = 0; i < statementList->topLevelItemCount() && !chosen; ++i)
        if (statementList->topLevelItem(i)->isSelected())
            chosen = statementList->topLevelItem(i);
    if (!chosen) {
        ShowWarning(GetLanguageText(QStringLiteral("1010"), QStringLiteral("请选择一个有效的项目！")));
        // Returning without QDialog::done keeps the dialog open so a row can still be picked.
        return;
    }
    if (AskConfirm(GetLanguageText(QStringLiteral("1011"), QStringLiteral("确定要将当前SQL命令追加到SQL输入窗口中吗？")))) {
        QString statement = chosen->data(1, Qt::UserRole).toString();
        // Makes the statement end its own line so the editor's old first line stays separate:
        // "select 1" becomes "select 1\r\n". A statement already ending in "\n" is left unchanged.
        if (!statement.endsWith(u'\n'))
            statement += QStringLiteral("\r\n");
        m_editor->insertAt(statement, 0, 0);
    }
    // A declined confirmation still closes the dialog as accepted, with the editor unchanged.
    QDialog::done(result);
}

void ShowSqlFileManager(const QString& dayFile, QsciScintilla* editor, QWidget* parent)
{
    // The dialog lives on the stack; exec() blocks until it closes.
    SqlFileDialog dialog(editor, parent);
    dialog.fill(dayFile);
    dialog.exec();
}
