/*
 * Lists the ODBC data sources it is given, one row each with name, driver and whether it is a
 * system or user source, and adds a note naming the user's data-source file. With no sources the
 * list is hidden and the note explains where sources live. A button opens the ODBC settings, and
 * Close rejects the dialog. ShowOdbcDataSources gathers the sources and shows the dialog modally.
 */
#include "dialogs/OdbcDataSourcesDialog.h"

#include "dialogs/OdbcSettings.h"
#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

OdbcDataSourcesDialog::OdbcDataSourcesDialog(const std::vector<OdbcDataSource>& sources, QWidget* parent)
    : QDialog(parent), list(new QTreeWidget(this)), note(new QLabel(this)), editButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("OdbcDataSourcesDialog"));
    setWindowTitle(OwnText("ODBC Data Sources", "ODBC 数据源"));
    resize(560, 340);
    list->setObjectName(QStringLiteral("DataSourceList"));
    // Rows have no children, so no root decoration is drawn.
    list->setRootIsDecorated(false);
    list->setHeaderLabels({OwnText("Data source", "数据源"), OwnText("Driver", "驱动程序"), OwnText("Kind", "类别")});
    for (const OdbcDataSource& s : sources)
        new QTreeWidgetItem(list, {s.name, s.driver, s.system ? OwnText("System", "系统") : OwnText("User", "用户")});
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The user file path, in native separators, fills %1 in either form of the note.
    const QString userFile = QDir::toNativeSeparators(UserOdbcIniPath());
    note->setObjectName(QStringLiteral("DataSourceNote"));
    note->setWordWrap(true);
    note->setText(sources.empty()
                      ? OwnText("No ODBC data sources are set up. A user's data sources are kept in %1, the system's "
                                "in odbc.ini of the ODBC system folder (usually /etc); a connection can also name its "
                                "driver directly instead of a data source.",
                                "尚未设置任何 ODBC 数据源。用户的数据源保存在 %1，系统的数据源保存在 ODBC 系统目录"
                                "（通常是 /etc）的 odbc.ini 中；连接也可以不用数据源而直接指定驱动程序。")
                            .arg(userFile)
                      : OwnText("User data sources are kept in %1.", "用户数据源保存在 %1。").arg(userFile));
    // With an empty list only the note and the buttons show.
    list->setVisible(!sources.empty());
    editButton->setObjectName(QStringLiteral("EditUserDataSources"));
    editButton->setText(OwnText("Edit User Data Sources…", "编辑用户数据源…"));
    connect(editButton, &QPushButton::clicked, this, [] { RunGuarded([] { OpenOdbcSettings(); }); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(editButton, QDialogButtonBox::ActionRole);
    // Close emits rejected, so the dialog always ends as Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void ShowOdbcDataSources(QWidget* parent)
{
    // Sources are read once, when the dialog is built, and the result of exec is not used.
    OdbcDataSourcesDialog dialog(ListOdbcDataSources(), parent);
    dialog.exec();
}
