#include "dialogs/ConnectionWizard.h"

#include "base/ErrorHandler.h"
#include "explorer/ConnectionTree.h"
#include "dialogs/ConnectionStringBuilder.h"
#include "dialogs/DialogLanguage.h"
#include "dialogs/FolderPicker.h"
#include "dialogs/OdbcSettings.h"
#include "dialogs/WizardPictures.h"

#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

DatabaseCombo::DatabaseCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setMaxVisibleItems(20);
    setInsertPolicy(QComboBox::NoInsert);
    setDropDownEnabled(false);
}

void DatabaseCombo::setDropDownEnabled(bool on)
{
    m_dropDown = on;
    setStyleSheet(on ? QString()
                     : QStringLiteral("QComboBox { padding-right: 2px; border: 1px solid #a0a6ae; border-radius: 2px;"
                                      "  background: white; }"
                                      "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right;"
                                      "  width: 0px; border-width: 0px; }"
                                      "QComboBox::down-arrow { image: none; width: 0px; }"));
}

void DatabaseCombo::showPopup()
{
    if (!m_dropDown)
        return;
    emit buttonDown();
    QComboBox::showPopup();
}

namespace {
QLabel* Caption(const char* name, const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLabel* SectionBand(const char* name, const char* text, QWidget* parent, int y)
{
    QLabel* band = Caption(name, text, parent);
    band->setGeometry(188, y, 540, 20);
    band->setStyleSheet(QStringLiteral("background: #d9dde3; color: #23324a; font-weight: bold; padding-left: 6px;"));
    return band;
}
}   // namespace

TSQLServerLogFRM::TSQLServerLogFRM(const QString& type, QWidget* parent)
    : QDialog(parent), m_state(std::make_unique<ConnectionWizardState>(type))
{
    setObjectName(QStringLiteral("SQLServerLogFRM"));
    buildLayout();
    ArrangeForType();
    setWindowTitle(type);
    ApplyLanguage();

    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit5})
        connect(e, &QLineEdit::textChanged, this, [this] { fieldEdited(); });
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { fieldEdited(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_loading)
            return;
        m_state->chooseVersion(i);
        showState();
    });
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_loading)
            return;
        m_state->chooseTemplate(i);
        showState();
    });
    connect(ComboBox1, &DatabaseCombo::buttonDown, this, [this] {
        RunGuarded([this] {
            if (ComboBox1->count() > 0)
                return;
            m_state->fillDatabaseList();
            const QString text = ComboBox1->currentText();
            ComboBox1->addItems(m_state->databaseList());
            ComboBox1->setEditText(text);
        });
    });
    connect(BrowseButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { browse(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded([this] { m_state->test(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [] { RunGuarded([] { OpenOdbcSettings(); }); });
}

TSQLServerLogFRM::~TSQLServerLogFRM() = default;

void TSQLServerLogFRM::buildLayout()
{
    setFixedSize(739, 522);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("HeaderBand"));
    header->setGeometry(0, 0, 739, 57);
    header->setStyleSheet(QStringLiteral("#HeaderBand { background: white; border-bottom: 1px solid #c8ccd2; }"));
    Label12 = Caption("Label12", "数据库连接向导", header);
    Label12->setGeometry(16, 8, 600, 22);
    QFont title = Label12->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.25);
    Label12->setFont(title);
    Label13 = Caption("Label13", "帮助您快速建立与数据库的连接！", header);
    Label13->setGeometry(32, 32, 600, 18);

    Band = new QLabel(this);
    Band->setObjectName(QStringLiteral("Band"));
    Band->setGeometry(0, 57, 178, 425);
    Band->setPixmap(WizardBandPicture());
    Marker = new QLabel(Band);
    Marker->setObjectName(QStringLiteral("Marker"));
    Marker->setPixmap(WizardMarkerPicture());
    Marker->setGeometry(38, 155, 9, 11);

    const int lx = 196, fx = 350, fw = 370, h = 24;
    auto row = [&](QLabel* label, QWidget* field, int y, int width = 370) {
        label->setGeometry(lx, y, fx - lx - 4, h);
        field->setGeometry(fx, y, width, h);
    };
    Label2 = SectionBand("Label2", "Connection properties", this, 66);
    Label3 = Caption("Label3", "服务器名称(&N):", this);
    Edit1 = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    row(Label3, Edit1, 92);
    Label6 = Caption("Label6", "数据库(&D):", this);
    ComboBox1 = new DatabaseCombo(this);
    row(Label6, ComboBox1, 120, fw - 28);
    BrowseButton = new QToolButton(this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setText(QStringLiteral("…"));
    BrowseButton->setGeometry(fx + fw - 26, 120, 26, h);
    Label4 = Caption("Label4", "用户名称(&N):", this);
    Edit2 = new QLineEdit(QStringLiteral("sa"), this);
    row(Label4, Edit2, 148);
    Label5 = Caption("Label5", "登陆密码(&P):", this);
    Edit3 = new QLineEdit(this);
    row(Label5, Edit3, 176);

    Label8 = SectionBand("Label8", "Version properties", this, 212);
    Label10 = Caption("Label10", "数据库版本(&D):", this);
    ComboBox2 = new QComboBox(this);
    row(Label10, ComboBox2, 238);
    Label11 = Caption("Label11", "连接模板(&D):", this);
    ComboBox3 = new QComboBox(this);
    row(Label11, ComboBox3, 266);

    Label9 = SectionBand("Label9", "Save Connection properties", this, 302);
    Label7 = Caption("Label7", "连接名称(&N):", this);
    Edit5 = new QLineEdit(this);
    row(Label7, Edit5, 328);
    Label1 = Caption("Label1", "连接串(&N):", this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    Label1->setGeometry(lx, 356, fx - lx - 4, h);
    Memo1->setGeometry(fx, 356, fw, 100);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(188, 470, 540, 2);
    Button1 = new QPushButton(QStringLiteral("ODBC"), this);
    Button1->setGeometry(188, 484, 80, 28);
    BitBtn1 = new QPushButton(QStringLiteral("测试连接"), this);
    BitBtn1->setGeometry(410, 484, 120, 28);
    BitBtn2 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2->setGeometry(540, 484, 90, 28);
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn3->setGeometry(638, 484, 90, 28);
    const std::pair<QWidget*, const char*> names[] = {
        {Edit1, "Edit1"},     {Edit2, "Edit2"},     {Edit3, "Edit3"},     {Edit5, "Edit5"},       {ComboBox1, "ComboBox1"},
        {ComboBox2, "ComboBox2"}, {ComboBox3, "ComboBox3"}, {Memo1, "Memo1"}, {Button1, "Button1"}, {BitBtn1, "BitBtn1"},
        {BitBtn2, "BitBtn2"}, {BitBtn3, "BitBtn3"}};
    for (const auto& [w, n] : names)
        w->setObjectName(QLatin1String(n));
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{Label3, Edit1}, {Label6, ComboBox1}, {Label4, Edit2},
                                {Label5, Edit3}, {Label10, ComboBox2}, {Label11, ComboBox3}, {Label7, Edit5},
                                {Label1, Memo1}})
        label->setBuddy(field);

    // Version, template, database, server, user, password, name, preview, test, OK, Cancel.
    const QList<QWidget*> order = {ComboBox2, ComboBox3, ComboBox1, Edit1, Edit2, Edit3, Edit5, Memo1,
                                   BitBtn1,   BitBtn2,   BitBtn3};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TSQLServerLogFRM::HideField(const QString& key)
{
    if (key == u"Addr") {
        Label3->hide();
        Edit1->hide();
    } else if (key == u"UserName") {
        Label4->hide();
        Edit2->hide();
    } else if (key == u"PassWord") {
        Label5->hide();
        Edit3->hide();
    } else if (key == u"Ver1") {
        Label10->hide();
        ComboBox2->hide();
        Label8->hide();
    } else if (key == u"Ver2") {
        Label11->hide();
        ComboBox3->hide();
        Label8->hide();
    }
}

void TSQLServerLogFRM::ArrangeForType()
{
    ComboBox1->setDropDownEnabled(false);
    BrowseButton->hide();
    const TypeArrangement& a = m_state->arrangement();
    for (const QString& key : a.hiddenGroups)
        HideField(key);
    if (a.button == DatabaseButton::DropDown)
        ComboBox1->setDropDownEnabled(true);
    if (a.button == DatabaseButton::Browse)
        BrowseButton->show();
    Button1->setVisible(a.odbcButton);
    Marker->move(38, m_state->marker());
}

void TSQLServerLogFRM::ApplyLanguage()
{
    ApplyDialogLanguage([this](const auto& text) {
        const std::pair<QLabel*, const char*> labels[] = {
            {Label12, "1044"}, {Label13, "1045"}, {Label2, "1041"},  {Label3, "0026"}, {Label6, "0029"}, {Label4, "0027"},
            {Label5, "0028"},  {Label8, "1042"},  {Label10, "0024"}, {Label11, "0025"}, {Label9, "1043"}, {Label7, "0030"},
            {Label1, "0031"}};
        for (const auto& [label, key] : labels)
            label->setText(text(key));
        BitBtn1->setText(text("0023"));
        BitBtn2->setText(text("0009"));
        BitBtn3->setText(text("0010"));
    });
}

void TSQLServerLogFRM::showState()
{
    m_loading = true;
    if (ComboBox2->count() != m_state->versions().size()) {
        ComboBox2->clear();
        ComboBox2->addItems(m_state->versions());
    }
    ComboBox2->setCurrentIndex(m_state->versionIndex());
    QStringList shown;
    for (int i = 0; i < ComboBox3->count(); ++i)
        shown << ComboBox3->itemText(i);
    if (shown != m_state->templates()) {
        ComboBox3->clear();
        ComboBox3->addItems(m_state->templates());
    }
    ComboBox3->setCurrentIndex(m_state->templateIndex());
    Memo1->setPlainText(m_state->preview());
    m_loading = false;
}

void TSQLServerLogFRM::fieldEdited()
{
    if (m_loading)
        return;
    m_state->addr = Edit1->text();
    m_state->userName = Edit2->text();
    m_state->passWord = Edit3->text();
    m_state->name = Edit5->text();
    m_state->dbName = ComboBox1->currentText();
    m_state->updatePreview();
    Memo1->setPlainText(m_state->preview());
}

void TSQLServerLogFRM::startNew()
{
    m_state->startNew();
    showState();
    fieldEdited();
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox2, ComboBox3, ComboBox1, Edit1, Edit2, Edit3, Edit5})
        if (!w->isHidden()) {
            w->setFocus();
            break;
        }
}

void TSQLServerLogFRM::startEdit(const TConnectionInfo& info)
{
    m_state->startEdit(info);
    showState();
    m_loading = true;
    Edit1->setText(info.Addr);
    Edit2->setText(info.UserName);
    Edit3->setText(info.PassWord);
    ComboBox1->setEditText(info.DbName);
    Edit5->setText(info.Name);
    m_loading = false;
    Memo1->setPlainText(m_state->preview());
}

void TSQLServerLogFRM::browse()
{
    const QString current = ComboBox1->currentText();
    std::optional<QString> chosen;
    if (browseHook) {
        chosen = browseHook(m_state->browseKind(), current);
    } else {
        switch (m_state->browseKind()) {
        case BrowseKind::File: {
            const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QtFileFilter(m_state->fileFilter()));
            if (!file.isEmpty())
                chosen = file;
            break;
        }
        case BrowseKind::Folder: {
            QString folder;
            if (PickFolder(this, QStringLiteral("请指定文件夹"), current, folder))
                chosen = folder;
            break;
        }
        case BrowseKind::DataLink: chosen = EditConnectionString(this, current); break;
        }
    }
    if (chosen)
        ComboBox1->setEditText(*chosen);
}

void TSQLServerLogFRM::done(int result)
{
    if (result == QDialog::Accepted) {
        bool ok = false;
        RunGuarded([&] { ok = m_state->validateOk(); });
        if (!ok)
            return;
    }
    QDialog::done(result);
}

namespace {
bool RunWizard(TSQLServerLogFRM& dialog, const QString* oldName, const std::function<void()>& refreshTrees,
               QTreeWidget* tree)
{
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.state().save(oldName);
    if (refreshTrees)
        refreshTrees();
    if (tree)
        SelectConnectionNode(tree, dialog.state().type(), dialog.state().name);
    return true;
}
}   // namespace

bool ShowNewConnectionWizard(QWidget* parent, const QString& type, const std::function<void()>& refreshTrees,
                             QTreeWidget* tree)
{
    TSQLServerLogFRM dialog(type, parent);
    dialog.startNew();
    return RunWizard(dialog, nullptr, refreshTrees, tree);
}

bool ShowEditConnectionWizard(QWidget* parent, const QString& type, const TConnectionInfo& info,
                              const std::function<void()>& refreshTrees, QTreeWidget* tree)
{
    TSQLServerLogFRM dialog(type, parent);
    dialog.startEdit(info);
    const QString oldName = info.Name;
    return RunWizard(dialog, &oldName, refreshTrees, tree);
}
