/*
 * Builds the options dialog's three tabs and edits the connection-template catalogue through the
 * first one. Choosing a type in the tree fills the version combo, choosing a version fills the
 * template list, and choosing a template loads its text. Each add, save or delete button writes to
 * the catalogue straight away and then reloads the level above it (typeClicked for versions,
 * versionChosen for templates), so the widgets show what is stored. type(), version() and
 * templateName() read the current choice back from the group title, the combo and the list, and
 * every handler runs inside RunGuarded.
 */
#include "dialogs/OptionsDialog.h"

#include "lang/ErrorHandler.h"
#include "config/TemplateCatalogue.h"
#include "dialogs/DialogLanguage.h"
#include "dialogs/InputStringDialog.h"
#include "dialogs/ProtectedKindsPage.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Type nodes numbered from 1 to this value open the template page; any other number shows the
// blank page.
constexpr int kLastNumberedType = 11;   // the bound of the type tree, as designed

// The heading strip placed above the right side of each page.
QLabel* Band(QWidget* parent)
{
    auto* band = new QLabel(QStringLiteral("Properties"), parent);
    band->setStyleSheet(QStringLiteral("background: #d9dde3; color: #23324a; font-weight: bold; padding: 3px 6px;"));
    return band;
}

// autoDefault is off so that a focused button does not take Enter away from OK, which is the only
// button made default.
QPushButton* Button(const char* name, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Case-insensitive membership test that rejects a new version or template name differing from an
// existing one only in case, e.g. "v1" when "V1" exists.
bool ContainsNoCase(const QStringList& list, const QString& name)
{
    for (const QString& s : list)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
}   // namespace

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionFRM"));
    setWindowTitle(QStringLiteral("选项"));
    // askName is a replaceable member so the name prompt can be swapped; by default it opens
    // InputString with an empty starting text.
    askName = [this](const QString& caption) { return InputString(caption, QString(), this); };

    tabs = new QTabWidget(this);
    templatesPage = new QWidget;
    dataTypesPage = new QWidget;
    tabs->addTab(templatesPage, QStringLiteral("连接模板"));
    tabs->addTab(dataTypesPage, QStringLiteral("数据类型"));
    protectedKindsPage = new ProtectedKindsPage;
    tabs->addTab(protectedKindsPage, QStringLiteral("受保护的连接"));

    // Page 1: the template editor.
    typeTree = new QTreeWidget(templatesPage);
    typeTree->setObjectName(QStringLiteral("TreeView1"));
    typeTree->setHeaderHidden(true);
    typeTree->setRootIsDecorated(false);
    typeTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    typeTree->setFixedWidth(190);
    pages = new QStackedWidget(templatesPage);
    pages->setObjectName(QStringLiteral("Notebook1"));
    // Page 0 of the stack is an empty widget shown when no numbered type is chosen; page 1 is the
    // template group, whose title later holds the current type name (see type()).
    pages->addWidget(new QWidget);
    templateGroup = new QGroupBox(QStringLiteral("Microsoft SQL Server"));
    templateGroup->setObjectName(QStringLiteral("GroupBox1"));
    pages->addWidget(templateGroup);
    versionLabel = new QLabel(QStringLiteral("版本(&V):"));
    versionCombo = new QComboBox;
    versionCombo->setObjectName(QStringLiteral("ComboBox1"));
    versionCombo->setMaxVisibleItems(20);
    versionLabel->setBuddy(versionCombo);
    addVersionButton = Button("SpeedButton4", "新增", templateGroup);
    deleteVersionButton = Button("SpeedButton6", "删除", templateGroup);
    templateLabel = new QLabel(QStringLiteral("模板(&M):"));
    templateList = new QListWidget;
    templateList->setObjectName(QStringLiteral("ListBox1"));
    templateLabel->setBuddy(templateList);
    textLabel = new QLabel(QStringLiteral("连接串:"));
    placeholdersLabel = new QLabel(QStringLiteral("$UserName,$PassWord,$Addr,$DbName"));
    placeholdersLabel->setStyleSheet(QStringLiteral("color: red;"));
    templateText = new QPlainTextEdit;
    templateText->setObjectName(QStringLiteral("Memo1"));
    templateText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addTemplateButton = Button("SpeedButton1", "新增", templateGroup);
    saveTemplateButton = Button("SpeedButton2", "保存", templateGroup);
    deleteTemplateButton = Button("SpeedButton3", "删除", templateGroup);

    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(versionLabel);
    versionRow->addWidget(versionCombo, 1);
    versionRow->addWidget(addVersionButton);
    versionRow->addWidget(deleteVersionButton);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(textLabel);
    textRow->addWidget(placeholdersLabel);
    textRow->addStretch();
    auto* templateButtons = new QHBoxLayout;
    templateButtons->addStretch();
    templateButtons->addWidget(addTemplateButton);
    templateButtons->addWidget(saveTemplateButton);
    templateButtons->addWidget(deleteTemplateButton);
    auto* group = new QVBoxLayout(templateGroup);
    group->addLayout(versionRow);
    group->addWidget(templateLabel);
    group->addWidget(templateList, 1);
    group->addLayout(textRow);
    group->addWidget(templateText, 1);
    group->addLayout(templateButtons);

    auto* right = new QVBoxLayout;
    right->addWidget(Band(templatesPage));
    right->addWidget(pages, 1);
    auto* page1 = new QHBoxLayout(templatesPage);
    page1->addWidget(typeTree);
    page1->addLayout(right, 1);

    // Page 2: the data types, never filled.
    dataTypeTree = new QTreeWidget(dataTypesPage);
    dataTypeTree->setObjectName(QStringLiteral("TreeView2"));
    dataTypeTree->setHeaderHidden(true);
    dataTypeTree->setFixedWidth(190);
    dataTypeValues = new QTableWidget(0, 2, dataTypesPage);
    dataTypeValues->setObjectName(QStringLiteral("ValueListEditor1"));
    dataTypeValues->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    dataTypeValues->setColumnWidth(0, 150);
    dataTypeValues->setColumnWidth(1, 253);
    dataTypeValues->verticalHeader()->hide();
    auto* page2Right = new QVBoxLayout;
    page2Right->addWidget(dataTypeValues, 1);
    auto* page2Body = new QHBoxLayout;
    page2Body->addWidget(dataTypeTree);
    page2Body->addLayout(page2Right, 1);
    auto* page2 = new QVBoxLayout(dataTypesPage);
    page2->addWidget(Band(dataTypesPage));
    page2->addLayout(page2Body, 1);

    okButton = Button("BitBtn1", "确定", this);
    okButton->setDefault(true);
    cancelButton = Button("BitBtn2", "取消", this);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    setFixedSize(760, 520);

    // Wraps a handler pointer into a slot that ignores the signal's arguments and runs the handler
    // inside RunGuarded, so each selection and button shares the same error handling.
    auto guarded = [this](void (OptionsDialog::*handler)()) {
        return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(typeTree, &QTreeWidget::itemClicked, this, guarded(&OptionsDialog::typeClicked));
    connect(versionCombo, &QComboBox::activated, this, guarded(&OptionsDialog::versionChosen));
    connect(templateList, &QListWidget::itemClicked, this, guarded(&OptionsDialog::templateClicked));
    connect(addVersionButton, &QPushButton::clicked, this, guarded(&OptionsDialog::addVersion));
    connect(deleteVersionButton, &QPushButton::clicked, this, guarded(&OptionsDialog::deleteVersion));
    connect(addTemplateButton, &QPushButton::clicked, this, guarded(&OptionsDialog::addTemplate));
    connect(saveTemplateButton, &QPushButton::clicked, this, guarded(&OptionsDialog::saveTemplate));
    connect(deleteTemplateButton, &QPushButton::clicked, this, guarded(&OptionsDialog::deleteTemplate));

    // The dialog opens on its first page, in the current language.
    pages->setCurrentIndex(0);
    applyLanguage();
}

void OptionsDialog::applyLanguage()
{
    ApplyDialogLanguage([this](const auto& text) {
        setWindowTitle(text("SelectItemBut"));
        const LanguageTablePtr table = CurrentLanguageTable();
        // Tab 0 uses key 1001 only when the current table has it under "option"; otherwise it
        // falls back to a fixed caption instead of calling text() for a missing key.
        tabs->setTabText(0, table && table->contains(QStringLiteral("option"), QStringLiteral("1001"))
                                        ? text("1001")
                                        : QStringLiteral("数据库连接模板"));
        tabs->setTabText(1, text("1051"));
        // The third tab's caption comes from OwnText rather than the language table, and the page
        // itself is refreshed through retranslate.
        tabs->setTabText(2, OwnText("Protected Connections", "受保护的连接"));
        protectedKindsPage->retranslate();
        versionLabel->setText(text("0020"));
        addVersionButton->setText(text("0017"));
        deleteVersionButton->setText(text("0018"));
        templateLabel->setText(text("0021"));
        textLabel->setText(text("0022"));
        addTemplateButton->setText(text("0017"));
        saveTemplateButton->setText(text("0019"));
        deleteTemplateButton->setText(text("0018"));
        okButton->setText(text("0009"));
        cancelButton->setText(text("0010"));
    });
}

void OptionsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The type tree is filled on the first show only, not in the constructor; later shows keep the
    // tree and its current selection.
    if (!m_shown) {
        m_shown = true;
        RunGuarded([this] { fillTypeTree(); });
    }
}

void OptionsDialog::fillTypeTree()
{
    typeTree->clear();
    const QStringList types = ListDatabaseTypes();
    // The bound i + 1 < size leaves the last entry of ListDatabaseTypes without a node. Each node
    // stores its 1-based position; e.g. with five types, nodes 1 to 4 are made.
    for (int i = 0; i + 1 < types.size(); ++i) {
        auto* node = new QTreeWidgetItem(typeTree, {types[i]});
        node->setData(0, Qt::UserRole, i + 1);
    }
}

QString OptionsDialog::type() const
{
    // selectType sets the group's title to the clicked type's text, so this title is the type name
    // used in every catalogue call.
    return templateGroup->title();
}

QString OptionsDialog::version() const
{
    // Empty when the combo has no current item, which callers treat as "no version chosen".
    return versionCombo->currentIndex() >= 0 ? versionCombo->currentText() : QString();
}

QString OptionsDialog::templateName() const
{
    const QListWidgetItem* item = templateList->currentItem();
    // The current item must also be selected, since a current item can be left unselected.
    return item && item->isSelected() ? item->text() : QString();
}

void OptionsDialog::typeClicked()
{
    // addVersion and deleteVersion call this again to reload the chosen type from the catalogue.
    // Without a current node nothing happens.
    QTreeWidgetItem* node = typeTree->currentItem();
    if (!node)
        return;
    const int number = node->data(0, Qt::UserRole).toInt();
    // Example: a node numbered 3 shows page 1 and loads its versions; a node numbered 12 shows
    // blank page 0 and leaves the template widgets as they were.
    if (number >= 1 && number <= kLastNumberedType) {
        pages->setCurrentIndex(1);
        selectType(node);
    } else {
        pages->setCurrentIndex(0);
    }
}

void OptionsDialog::selectType(QTreeWidgetItem* node)
{
    templateGroup->setTitle(node->text(0));
    // Reloads the versions and picks the first, which fills the template list through
    // versionChosen. With no versions, the template list is emptied here directly, because
    // versionChosen would return early.
    versionCombo->clear();
    versionCombo->addItems(ListVersions(type()));
    if (versionCombo->count() == 0) {
        templateList->clear();
    } else {
        versionCombo->setCurrentIndex(0);
        versionChosen();
    }
    templateText->clear();
}

void OptionsDialog::versionChosen()
{
    if (versionCombo->currentIndex() < 0)
        return;
    templateList->clear();
    templateList->addItems(ListTemplates(type(), version()));
    // Afterwards no template is current, so templateName() stays empty, and save and delete do
    // nothing, until a template is clicked.
    templateList->setCurrentRow(-1);
    templateText->clear();
}

void OptionsDialog::templateClicked()
{
    if (templateName().isEmpty())
        return;
    templateText->setPlainText(GetTemplateText(type(), version(), templateName()));
}

void OptionsDialog::addVersion()
{
    const QString name = askName(GetLanguageText(QStringLiteral("1002"), QStringLiteral("版本")));
    // An empty answer adds nothing.
    if (name.isEmpty())
        return;
    QStringList versions;
    for (int i = 0; i < versionCombo->count(); ++i)
        versions << versionCombo->itemText(i);
    if (ContainsNoCase(versions, name)) {
        ShowWarning(GetLanguageText(QStringLiteral("1003"), QStringLiteral("版本已经存在！")));
        return;
    }
    // typeClicked then reloads the versions and reselects the first one, which is not necessarily
    // the new one.
    AddVersion(type(), name);
    typeClicked();
}

void OptionsDialog::deleteVersion()
{
    if (versionCombo->count() == 0)
        return;
    // Deleting a version removes its templates with it, so the user confirms first.
    if (!AskConfirm(JoinMessage(GetLanguageText(QStringLiteral("1004"), QStringLiteral("这将一同删除下面的模板，是否确认？")),
                                GetLanguageText(QStringLiteral("1005"), QStringLiteral("同时也会造成使用此模板的数据库连接失效！")))))
        return;
    DeleteVersion(type(), version());
    typeClicked();
}

void OptionsDialog::addTemplate()
{
    // Returns only when no version is current, in which case version() is empty as well.
    if (version().isEmpty() && versionCombo->currentIndex() < 0)
        return;
    const QString name = askName(GetLanguageText(QStringLiteral("1006"), QStringLiteral("模板")));
    if (name.isEmpty())
        return;
    QStringList templates;
    for (int i = 0; i < templateList->count(); ++i)
        templates << templateList->item(i)->text();
    if (ContainsNoCase(templates, name)) {
        ShowWarning(GetLanguageText(QStringLiteral("1007"), QStringLiteral("模板已经存在！")));
        return;
    }
    AddTemplate(type(), version(), name);
    // Reloading the template list shows the new name but leaves no template current.
    versionChosen();
}

void OptionsDialog::saveTemplate()
{
    if (versionCombo->currentIndex() < 0 || templateName().isEmpty())
        return;
    QString text = templateText->toPlainText();
    // Line breaks are stored as CR LF; e.g. "a\nb" is saved as "a\r\nb". templateClicked then
    // reloads the editor from the catalogue, so it shows exactly what was stored.
    text.replace(u'\n', QStringLiteral("\r\n"));
    SetTemplateText(type(), version(), templateName(), text);
    templateClicked();
}

void OptionsDialog::deleteTemplate()
{
    if (templateName().isEmpty())
        return;
    if (!AskConfirm(JoinMessage(GetLanguageText(QStringLiteral("1008"), QStringLiteral("这将删除当前模板，是否确认？")),
                                GetLanguageText(QStringLiteral("1005"), QStringLiteral("同时也会造成使用此模板的数据库连接失效！")))))
        return;
    // Reloading the list drops the deleted name and leaves no template current.
    DeleteTemplate(type(), version(), templateName());
    versionChosen();
}
