#include "history/SqlFileDialog.h"

#include "dialogs/DialogLanguage.h"
#include "history/UserLog.h"
#include "lang/Prompts.h"

#include <Qsci/qsciscintilla.h>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TSqlFileFRM::TSqlFileFRM(QsciScintilla* editor, QWidget* parent)
    : QDialog(parent), ListView1(new QTreeWidget(this)), BitBtn1(new QPushButton(QStringLiteral("确定"), this)),
      BitBtn2(new QPushButton(QStringLiteral("取消"), this)), m_editor(editor)
{
    setObjectName(QStringLiteral("SqlFileFRM"));
    setWindowTitle(QStringLiteral("SQL文件管理器"));
    setFixedSize(506, 345);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("SQL命令")});
    ListView1->setColumnWidth(0, 100);
    ListView1->setColumnWidth(1, 360);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setUniformRowHeights(true);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
}

void TSqlFileFRM::fill(const QString& dayFile)
{
    for (const auto& [time, text] : ReadDayFile(dayFile)) {
        auto* row = new QTreeWidgetItem(ListView1, {time, QString(text).replace(u'\n', u' ').remove(u'\r')});
        row->setData(1, Qt::UserRole, text);   // the statement exactly as recorded
        row->setToolTip(1, text);
    }
}

void TSqlFileFRM::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ApplyDialogLanguage([this](const auto& text) {
        BitBtn1->setText(text("0009"));
        BitBtn2->setText(text("0010"));
        setWindowTitle(text("SQLFileBut"));
        ListView1->setHeaderLabels({text("0015"), text("0016")});
    });
}

void TSqlFileFRM::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    const QTreeWidgetItem* chosen = nullptr;
    for (int i = 0; i < ListView1->topLevelItemCount() && !chosen; ++i)
        if (ListView1->topLevelItem(i)->isSelected())
            chosen = ListView1->topLevelItem(i);
    if (!chosen) {
        ShowWarning(GetLanguageText(QStringLiteral("1010"), QStringLiteral("请选择一个有效的项目！")));
        return;
    }
    if (AskConfirm(GetLanguageText(QStringLiteral("1011"), QStringLiteral("确定要将当前SQL命令追加到SQL输入窗口中吗？")))) {
        QString statement = chosen->data(1, Qt::UserRole).toString();
        if (!statement.endsWith(u'\n'))
            statement += QStringLiteral("\r\n");
        m_editor->insertAt(statement, 0, 0);
    }
    QDialog::done(result);
}

void ShowSqlFileManager(const QString& dayFile, QsciScintilla* editor, QWidget* parent)
{
    TSqlFileFRM dialog(editor, parent);
    dialog.fill(dayFile);
    dialog.exec();
}
