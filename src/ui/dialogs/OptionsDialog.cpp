#include "dialogs/OptionsDialog.h"

#include "base/ErrorHandler.h"
#include "config/TemplateCatalogue.h"
#include "dialogs/DialogLanguage.h"
#include "dialogs/InputStringDialog.h"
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
constexpr int kLastNumberedType = 11;   // the bound of the type tree, as designed

QLabel* Band(QWidget* parent)
{
    auto* band = new QLabel(QStringLiteral("Properties"), parent);
    band->setStyleSheet(QStringLiteral("background: #d9dde3; color: #23324a; font-weight: bold; padding: 3px 6px;"));
    return band;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

bool ContainsNoCase(const QStringList& list, const QString& name)
{
    for (const QString& s : list)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
}   // namespace

TOptionFRM::TOptionFRM(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionFRM"));
    setWindowTitle(QStringLiteral("选项"));
    askName = [this](const QString& caption) { return InputString(caption, QString(), this); };

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("连接模板"));
    PageControl1->addTab(TabSheet2, QStringLiteral("数据类型"));

    // Page 1: the template editor.
    TreeView1 = new QTreeWidget(TabSheet1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setFixedWidth(190);
    Notebook1 = new QStackedWidget(TabSheet1);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->addWidget(new QWidget);
    GroupBox1 = new QGroupBox(QStringLiteral("Microsoft SQL Server"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Notebook1->addWidget(GroupBox1);
    Label1 = new QLabel(QStringLiteral("版本(&V):"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(20);
    Label1->setBuddy(ComboBox1);
    SpeedButton4 = Button("SpeedButton4", "新增", GroupBox1);
    SpeedButton6 = Button("SpeedButton6", "删除", GroupBox1);
    Label2 = new QLabel(QStringLiteral("模板(&M):"));
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Label2->setBuddy(ListBox1);
    Label3 = new QLabel(QStringLiteral("连接串:"));
    Label4 = new QLabel(QStringLiteral("$UserName,$PassWord,$Addr,$DbName"));
    Label4->setStyleSheet(QStringLiteral("color: red;"));
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SpeedButton1 = Button("SpeedButton1", "新增", GroupBox1);
    SpeedButton2 = Button("SpeedButton2", "保存", GroupBox1);
    SpeedButton3 = Button("SpeedButton3", "删除", GroupBox1);

    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(Label1);
    versionRow->addWidget(ComboBox1, 1);
    versionRow->addWidget(SpeedButton4);
    versionRow->addWidget(SpeedButton6);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(Label3);
    textRow->addWidget(Label4);
    textRow->addStretch();
    auto* templateButtons = new QHBoxLayout;
    templateButtons->addStretch();
    templateButtons->addWidget(SpeedButton1);
    templateButtons->addWidget(SpeedButton2);
    templateButtons->addWidget(SpeedButton3);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addLayout(versionRow);
    group->addWidget(Label2);
    group->addWidget(ListBox1, 1);
    group->addLayout(textRow);
    group->addWidget(Memo1, 1);
    group->addLayout(templateButtons);

    auto* right = new QVBoxLayout;
    right->addWidget(Band(TabSheet1));
    right->addWidget(Notebook1, 1);
    auto* page1 = new QHBoxLayout(TabSheet1);
    page1->addWidget(TreeView1);
    page1->addLayout(right, 1);

    // Page 2: the data types, never filled.
    TreeView2 = new QTreeWidget(TabSheet2);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    TreeView2->setFixedWidth(190);
    ValueListEditor1 = new QTableWidget(0, 2, TabSheet2);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    ValueListEditor1->setColumnWidth(0, 150);
    ValueListEditor1->setColumnWidth(1, 253);
    ValueListEditor1->verticalHeader()->hide();
    auto* page2Right = new QVBoxLayout;
    page2Right->addWidget(ValueListEditor1, 1);
    auto* page2Body = new QHBoxLayout;
    page2Body->addWidget(TreeView2);
    page2Body->addLayout(page2Right, 1);
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->addWidget(Band(TabSheet2));
    page2->addLayout(page2Body, 1);

    BitBtn1 = Button("BitBtn1", "确定", this);
    BitBtn1->setDefault(true);
    BitBtn2 = Button("BitBtn2", "取消", this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    setFixedSize(760, 520);

    auto guarded = [this](void (TOptionFRM::*handler)()) {
        return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(TreeView1, &QTreeWidget::itemClicked, this, guarded(&TOptionFRM::TreeView1Click));
    connect(ComboBox1, &QComboBox::activated, this, guarded(&TOptionFRM::ComboBox1Change));
    connect(ListBox1, &QListWidget::itemClicked, this, guarded(&TOptionFRM::ListBox1Click));
    connect(SpeedButton4, &QPushButton::clicked, this, guarded(&TOptionFRM::SpeedButton4Click));
    connect(SpeedButton6, &QPushButton::clicked, this, guarded(&TOptionFRM::SpeedButton6Click));
    connect(SpeedButton1, &QPushButton::clicked, this, guarded(&TOptionFRM::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded(&TOptionFRM::SpeedButton2Click));
    connect(SpeedButton3, &QPushButton::clicked, this, guarded(&TOptionFRM::SpeedButton3Click));

    // FormCreate
    Notebook1->setCurrentIndex(0);
    ApplyLanguage();
}

void TOptionFRM::ApplyLanguage()
{
    ApplyDialogLanguage([this](const auto& text) {
        setWindowTitle(text("SelectItemBut"));
        const LanguageTablePtr table = CurrentLanguageTable();
        PageControl1->setTabText(0, table && table->contains(QStringLiteral("option"), QStringLiteral("1001"))
                                        ? text("1001")
                                        : QStringLiteral("数据库连接模板"));
        PageControl1->setTabText(1, text("1051"));
        Label1->setText(text("0020"));
        SpeedButton4->setText(text("0017"));
        SpeedButton6->setText(text("0018"));
        Label2->setText(text("0021"));
        Label3->setText(text("0022"));
        SpeedButton1->setText(text("0017"));
        SpeedButton2->setText(text("0019"));
        SpeedButton3->setText(text("0018"));
        BitBtn1->setText(text("0009"));
        BitBtn2->setText(text("0010"));
    });
}

void TOptionFRM::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        RunGuarded([this] { FillTypeTree(); });
    }
}

void TOptionFRM::FillTypeTree()
{
    TreeView1->clear();
    const QStringList types = ListDatabaseTypes();
    for (int i = 0; i + 1 < types.size(); ++i) {
        auto* node = new QTreeWidgetItem(TreeView1, {types[i]});
        node->setData(0, Qt::UserRole, i + 1);
    }
}

QString TOptionFRM::type() const
{
    return GroupBox1->title();
}

QString TOptionFRM::version() const
{
    return ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
}

QString TOptionFRM::templateName() const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TOptionFRM::TreeView1Click()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    const int number = node->data(0, Qt::UserRole).toInt();
    if (number >= 1 && number <= kLastNumberedType) {
        Notebook1->setCurrentIndex(1);
        SelectType(node);
    } else {
        Notebook1->setCurrentIndex(0);
    }
}

void TOptionFRM::SelectType(QTreeWidgetItem* node)
{
    GroupBox1->setTitle(node->text(0));
    ComboBox1->clear();
    ComboBox1->addItems(ListVersions(type()));
    if (ComboBox1->count() == 0) {
        ListBox1->clear();
    } else {
        ComboBox1->setCurrentIndex(0);
        ComboBox1Change();
    }
    Memo1->clear();
}

void TOptionFRM::ComboBox1Change()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    ListBox1->clear();
    ListBox1->addItems(ListTemplates(type(), version()));
    ListBox1->setCurrentRow(-1);
    Memo1->clear();
}

void TOptionFRM::ListBox1Click()
{
    if (templateName().isEmpty())
        return;
    Memo1->setPlainText(GetTemplateText(type(), version(), templateName()));
}

void TOptionFRM::SpeedButton4Click()
{
    const QString name = askName(GetLanguageText(QStringLiteral("1002"), QStringLiteral("版本")));
    if (name.isEmpty())
        return;
    QStringList versions;
    for (int i = 0; i < ComboBox1->count(); ++i)
        versions << ComboBox1->itemText(i);
    if (ContainsNoCase(versions, name)) {
        ShowWarning(GetLanguageText(QStringLiteral("1003"), QStringLiteral("版本已经存在！")));
        return;
    }
    AddVersion(type(), name);
    TreeView1Click();
}

void TOptionFRM::SpeedButton6Click()
{
    if (ComboBox1->count() == 0)
        return;
    if (!AskConfirm(JoinMessage(GetLanguageText(QStringLiteral("1004"), QStringLiteral("这将一同删除下面的模板，是否确认？")),
                                GetLanguageText(QStringLiteral("1005"), QStringLiteral("同时也会造成使用此模板的数据库连接失效！")))))
        return;
    DeleteVersion(type(), version());
    TreeView1Click();
}

void TOptionFRM::SpeedButton1Click()
{
    if (version().isEmpty() && ComboBox1->currentIndex() < 0)
        return;
    const QString name = askName(GetLanguageText(QStringLiteral("1006"), QStringLiteral("模板")));
    if (name.isEmpty())
        return;
    QStringList templates;
    for (int i = 0; i < ListBox1->count(); ++i)
        templates << ListBox1->item(i)->text();
    if (ContainsNoCase(templates, name)) {
        ShowWarning(GetLanguageText(QStringLiteral("1007"), QStringLiteral("模板已经存在！")));
        return;
    }
    AddTemplate(type(), version(), name);
    ComboBox1Change();
}

void TOptionFRM::SpeedButton2Click()
{
    if (ComboBox1->currentIndex() < 0 || templateName().isEmpty())
        return;
    QString text = Memo1->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    SetTemplateText(type(), version(), templateName(), text);
    ListBox1Click();
}

void TOptionFRM::SpeedButton3Click()
{
    if (templateName().isEmpty())
        return;
    if (!AskConfirm(JoinMessage(GetLanguageText(QStringLiteral("1008"), QStringLiteral("这将删除当前模板，是否确认？")),
                                GetLanguageText(QStringLiteral("1005"), QStringLiteral("同时也会造成使用此模板的数据库连接失效！")))))
        return;
    DeleteTemplate(type(), version(), templateName());
    ComboBox1Change();
}
