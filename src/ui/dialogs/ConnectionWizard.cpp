/*
 * Implements the new and edit connection dialog at fixed pixel positions over a
 * ConnectionWizardState, which holds the connection, version and template lists and preview. Field
 * edits reach the state through fieldEdited, list choices through chooseVersion and
 * chooseTemplate, and showState copies lists, indices and preview back under m_loading so the copy
 * does not feed back. The state logs in and lists databases through the opener and lister
 * callbacks, which openInBackground runs on one SessionWorker. While a login runs, m_giveUp lets
 * Give up, Esc or Cancel abandon it.
 */
#include "dialogs/ConnectionWizard.h"

#include "execution/SessionWorker.h"
#include "db/ConnectionProfile.h"
#include "db/Session.h"
#include "db/SessionQuery.h"

#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"
#include "explorer/ConnectionTree.h"
#include "common/ConnectionMarks.h"
#include "config/ConnectionSettings.h"
#include "dialogs/ConnectionSettingsDialog.h"
#include "dialogs/ConnectionStringBuilder.h"
#include "dialogs/DialogLanguage.h"
#include "dialogs/FolderPicker.h"
#include "dialogs/OdbcDataSourcesDialog.h"
#include "dialogs/WizardPictures.h"

#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

DatabaseCombo::DatabaseCombo(QWidget* parent) : QComboBox(parent)
{
    // Editable, and NoInsert keeps typed text from being added as an item; the drop-down starts
    // off.
    setEditable(true);
    setMaxVisibleItems(20);
    setInsertPolicy(QComboBox::NoInsert);
    setDropDownEnabled(false);
}

void DatabaseCombo::setDropDownEnabled(bool on)
{
    m_dropDown = on;
    // With the drop-down off, the style sheet removes the arrow and its room, so the combo looks
    // like a plain line edit.
    setStyleSheet(on ? QString()
                     : QStringLiteral("QComboBox { padding-right: 2px; border: 1px solid #a0a6ae; border-radius: 2px;"
                                      "  background: white; }"
                                      "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right;"
                                      "  width: 0px; border-width: 0px; }"
                                      "QComboBox::down-arrow { image: none; width: 0px; }"));
}

void DatabaseCombo::showPopup()
{
    // Popup requests are ignored while the drop-down is off; buttonDown is emitted before the
    // popup opens so a listener can fill the list first.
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
    // Every band spans the right-hand area from x 188, 540 wide and 20 high, at the given y.
    band->setGeometry(188, y, 540, 20);
    band->setStyleSheet(QStringLiteral("background: #d9dde3; color: #23324a; font-weight: bold; padding-left: 6px;"));
    return band;
}
}   // namespace

namespace {
// An eye, drawn: no icon theme is needed.
QIcon EyeIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(70, 70, 70), 1.3));
    QPainterPath lids;
    lids.moveTo(1.5, 8);
    lids.quadTo(8, 1.5, 14.5, 8);
    lids.quadTo(8, 14.5, 1.5, 8);
    painter.drawPath(lids);
    painter.setBrush(QColor(70, 70, 70));
    painter.drawEllipse(QPointF(8, 8), 2.4, 2.4);
    return QIcon(pixmap);
}
}   // namespace

ConnectionWizard::ConnectionWizard(const QString& type, QWidget* parent)
    : QDialog(parent), m_state(std::make_unique<ConnectionWizardState>(type)), m_tester(new SessionWorker(this))
{
    setObjectName(QStringLiteral("SQLServerLogFRM"));
    buildLayout();
    arrangeForType();
    setWindowTitle(type);
    applyLanguage();

    for (QLineEdit* e : {serverEdit, userEdit, passwordEdit, nameEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { fieldEdited(); });
    connect(databaseCombo, &QComboBox::editTextChanged, this, [this] { fieldEdited(); });
    connect(versionCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_loading)
            return;
        m_state->chooseVersion(i);
        showState();
    });
    connect(templateCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_loading)
            return;
        m_state->chooseTemplate(i);
        showState();
    });
    connect(databaseCombo, &DatabaseCombo::buttonDown, this, [this] {
        RunGuarded([this] {
            // The database list is fetched only while the combo is still empty.
            if (databaseCombo->count() > 0)
                return;
            m_state->fillDatabaseList([this] {
                // Checked again when the list arrives, so two requests made before the first
                // answer fill the list only once.
                if (databaseCombo->count() > 0)
                    return;
                const QString text = databaseCombo->currentText();
                databaseCombo->addItems(m_state->databaseList());
                // Adding items to an empty editable combo makes the first item current and
                // replaces the typed text, so the text is put back.
                databaseCombo->setEditText(text);
            });
        });
    });
    connect(browseButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { browse(); }); });
    connect(testButton, &QPushButton::clicked, this, [this] {
        // While a login is under way the test button reads Give up and abandons it instead of
        // testing again.
        if (m_giveUp)
            m_giveUp();
        else
            RunGuarded([this] { m_state->test(); });
    });
    m_state->setOpener([this](const QString& text, const ConnectionWizardState::Done& done) {
        // The opener passes no work: it only logs in and reports the error, empty on success.
        openInBackground(text, {}, done);
    });
    m_state->setLister([this](const QString& text, const QString& sql, const ConnectionWizardState::ListDone& done) {
        // Shared between the work and done callbacks, which run after this call has returned, so
        // both see the same list.
        auto names = std::make_shared<QStringList>();
        openInBackground(
            text,
            [names, sql](Session& session) {
                Dataset d;
                // Rows are collected only when FillDataset succeeds; done then gets the list,
                // empty on failure, with the login error if any.
                if (FillDataset(d, session, sql))
                    for (qint64 i = 0; i < d.recordCount(); ++i)
                        *names << d.displayText(i, 0);
            },
            [names, done](const QString& error) { done(*names, error); });
    });
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(odbcButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowOdbcDataSources(this); }); });
}

ConnectionWizard::~ConnectionWizard() = default;

void ConnectionWizard::buildLayout()
{
    // Every widget below is placed at absolute pixel positions inside this fixed 739 by 522
    // window.
    setFixedSize(739, 522);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("HeaderBand"));
    header->setGeometry(0, 0, 739, 57);
    header->setStyleSheet(QStringLiteral("#HeaderBand { background: white; border-bottom: 1px solid #c8ccd2; }"));
    titleLabel = Caption("Label12", "数据库连接向导", header);
    titleLabel->setGeometry(16, 8, 600, 22);
    QFont title = titleLabel->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.25);
    titleLabel->setFont(title);
    subtitleLabel = Caption("Label13", "帮助您快速建立与数据库的连接！", header);
    subtitleLabel->setGeometry(32, 32, 600, 18);

    band = new QLabel(this);
    band->setObjectName(QStringLiteral("Band"));
    band->setGeometry(0, 57, 178, 425);
    band->setPixmap(WizardBandPicture());
    typeMarker = new QLabel(band);
    typeMarker->setObjectName(QStringLiteral("Marker"));
    typeMarker->setPixmap(WizardMarkerPicture());
    typeMarker->setGeometry(38, 155, 9, 11);

    // Labels sit at x 196 and fields at x 350, 370 wide, with rows 24 high. row() gives each label
    // the 150 pixels before its field (350 - 196 - 4).
    const int lx = 196, fx = 350, fw = 370, h = 24;
    auto row = [&](QLabel* label, QWidget* field, int y, int width = 370) {
        label->setGeometry(lx, y, fx - lx - 4, h);
        field->setGeometry(fx, y, width, h);
    };
    connectionBand = SectionBand("Label2", "Connection properties", this, 66);
    serverLabel = Caption("Label3", "服务器名称(&N):", this);
    serverEdit = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    row(serverLabel, serverEdit, 92);
    databaseLabel = Caption("Label6", "数据库(&D):", this);
    databaseCombo = new DatabaseCombo(this);
    // 28 pixels narrower, so the 26-wide browse button at x 694 (350 + 370 - 26) fits at the
    // field's right end.
    row(databaseLabel, databaseCombo, 120, fw - 28);
    browseButton = new QToolButton(this);
    browseButton->setObjectName(QStringLiteral("BrowseButton"));
    browseButton->setText(QStringLiteral("…"));
    browseButton->setGeometry(fx + fw - 26, 120, 26, h);
    userLabel = Caption("Label4", "用户名称(&N):", this);
    userEdit = new QLineEdit(QStringLiteral("sa"), this);
    row(userLabel, userEdit, 148);
    passwordLabel = Caption("Label5", "登陆密码(&P):", this);
    passwordEdit = new QLineEdit(this);
    row(passwordLabel, passwordEdit, 176);
    // Masked; the eye at its end shows it while checked. The stored value is the same either way.
    passwordEdit->setEchoMode(QLineEdit::Password);
    showPasswordAction = passwordEdit->addAction(EyeIcon(), QLineEdit::TrailingPosition);
    showPasswordAction->setObjectName(QStringLiteral("ShowPasswordAction"));
    showPasswordAction->setCheckable(true);
    connect(showPasswordAction, &QAction::toggled, this, [this](bool shown) {
        passwordEdit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        showPasswordAction->setToolTip(shown ? OwnText("Hide the password", "隐藏密码")
                                             : OwnText("Show the password", "显示密码"));
    });
    showPasswordAction->setToolTip(OwnText("Show the password", "显示密码"));

    versionBand = SectionBand("Label8", "Version properties", this, 212);
    versionLabel = Caption("Label10", "数据库版本(&D):", this);
    versionCombo = new QComboBox(this);
    row(versionLabel, versionCombo, 238);
    templateLabel = Caption("Label11", "连接模板(&D):", this);
    templateCombo = new QComboBox(this);
    row(templateLabel, templateCombo, 266);

    saveBand = SectionBand("Label9", "Save Connection properties", this, 302);
    nameLabel = Caption("Label7", "连接名称(&N):", this);
    nameEdit = new QLineEdit(this);
    // 104 pixels narrower, leaving room for the 100-wide settings button at x 620.
    row(nameLabel, nameEdit, 328, fw - 104);
    settingsButton = new QPushButton(this);
    settingsButton->setObjectName(QStringLiteral("ConnectionSettingsButton"));
    settingsButton->setAutoDefault(false);
    settingsButton->setGeometry(fx + fw - 100, 328, 100, h);
    connect(settingsButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { chooseSettings(); }); });
    previewLabel = Caption("Label1", "连接串(&N):", this);
    preview = new QPlainTextEdit(this);
    preview->setReadOnly(true);
    preview->setFrameShape(QFrame::NoFrame);
    preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    preview->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    previewLabel->setGeometry(lx, 356, fx - lx - 4, h);
    preview->setGeometry(fx, 356, fw, 100);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(188, 470, 540, 2);
    odbcButton = new QPushButton(QStringLiteral("ODBC"), this);
    odbcButton->setGeometry(188, 484, 80, 28);
    testButton = new QPushButton(QStringLiteral("测试连接"), this);
    testButton->setGeometry(410, 484, 120, 28);
    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setGeometry(540, 484, 90, 28);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setGeometry(638, 484, 90, 28);
    const std::pair<QWidget*, const char*> names[] = {
        {serverEdit, "Edit1"},     {userEdit, "Edit2"},     {passwordEdit, "Edit3"},     {nameEdit, "Edit5"},       {databaseCombo, "ComboBox1"},
        {versionCombo, "ComboBox2"}, {templateCombo, "ComboBox3"}, {preview, "Memo1"}, {odbcButton, "Button1"}, {testButton, "BitBtn1"},
        {okButton, "BitBtn2"}, {cancelButton, "BitBtn3"}};
    for (const auto& [w, n] : names)
        w->setObjectName(QLatin1String(n));
    // Each label's & mnemonic moves focus to its field.
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{serverLabel, serverEdit}, {databaseLabel, databaseCombo}, {userLabel, userEdit},
                                {passwordLabel, passwordEdit}, {versionLabel, versionCombo}, {templateLabel, templateCombo}, {nameLabel, nameEdit},
                                {previewLabel, preview}})
        label->setBuddy(field);

    // Version, template, database, server, user, password, name, preview, test, OK, Cancel.
    const QList<QWidget*> order = {versionCombo, templateCombo, databaseCombo, serverEdit, userEdit, passwordEdit, nameEdit, settingsButton, preview,
                                   testButton,   okButton,   cancelButton};
    // Links each widget to the next, in the order of the list.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void ConnectionWizard::hideField(const QString& key)
{
    // The keys come from the arrangement's hiddenGroups, and an unknown key hides nothing. Hiding
    // either version row also hides the shared version band.
    if (key == u"Addr") {
        serverLabel->hide();
        serverEdit->hide();
    } else if (key == u"UserName") {
        userLabel->hide();
        userEdit->hide();
    } else if (key == u"PassWord") {
        passwordLabel->hide();
        passwordEdit->hide();
    } else if (key == u"Ver1") {
        versionLabel->hide();
        versionCombo->hide();
        versionBand->hide();
    } else if (key == u"Ver2") {
        templateLabel->hide();
        templateCombo->hide();
        versionBand->hide();
    }
}

void ConnectionWizard::arrangeForType()
{
    // Reset to no drop-down and no browse button before the type's arrangement applies, so only
    // what it asks for is shown.
    databaseCombo->setDropDownEnabled(false);
    browseButton->hide();
    const TypeArrangement& a = m_state->arrangement();
    for (const QString& key : a.hiddenGroups)
        hideField(key);
    if (a.button == DatabaseButton::DropDown)
        databaseCombo->setDropDownEnabled(true);
    if (a.button == DatabaseButton::Browse)
        browseButton->show();
    odbcButton->setVisible(a.odbcButton);
    // The marker keeps x 38 and moves to the state's y within the band picture.
    typeMarker->move(38, m_state->marker());
}

void ConnectionWizard::applyLanguage()
{
    ApplyDialogLanguage([this](const auto& text) {
        const std::pair<QLabel*, const char*> labels[] = {
            {titleLabel, "1044"}, {subtitleLabel, "1045"}, {connectionBand, "1041"},  {serverLabel, "0026"}, {databaseLabel, "0029"}, {userLabel, "0027"},
            {passwordLabel, "0028"},  {versionBand, "1042"},  {versionLabel, "0024"}, {templateLabel, "0025"}, {saveBand, "1043"}, {nameLabel, "0030"},
            {previewLabel, "0031"}};
        for (const auto& [label, key] : labels)
            label->setText(text(key));
        testButton->setText(text("0023"));
        okButton->setText(text("0009"));
        cancelButton->setText(text("0010"));
    });
    // The settings button is captioned through OwnText, outside the language callback.
    settingsButton->setText(OwnText("Settings…", "设置…"));
}

void ConnectionWizard::showState()
{
    m_loading = true;
    // The version list is refilled only when its length changes, the template list only when any
    // text differs. Refilling resets the index, which is set again below in either case.
    if (versionCombo->count() != m_state->versions().size()) {
        versionCombo->clear();
        versionCombo->addItems(m_state->versions());
    }
    versionCombo->setCurrentIndex(m_state->versionIndex());
    QStringList shown;
    for (int i = 0; i < templateCombo->count(); ++i)
        shown << templateCombo->itemText(i);
    if (shown != m_state->templates()) {
        templateCombo->clear();
        templateCombo->addItems(m_state->templates());
    }
    templateCombo->setCurrentIndex(m_state->templateIndex());
    preview->setPlainText(m_state->preview());
    m_loading = false;
}

void ConnectionWizard::fieldEdited()
{
    if (m_loading)
        return;
    // All fields are copied at once, whichever one changed, and then the preview is rebuilt from
    // the state.
    m_state->addr = serverEdit->text();
    m_state->userName = userEdit->text();
    m_state->passWord = passwordEdit->text();
    m_state->name = nameEdit->text();
    m_state->dbName = databaseCombo->currentText();
    m_state->updatePreview();
    preview->setPlainText(m_state->preview());
}

void ConnectionWizard::startNew()
{
    m_state->startNew();
    showState();
    // Pushes the default field texts into the state before the user edits anything, so the preview
    // shows them.
    fieldEdited();
    // Focus goes to the first field the type leaves visible, in this order.
    for (QWidget* w : std::initializer_list<QWidget*>{versionCombo, templateCombo, databaseCombo, serverEdit, userEdit, passwordEdit, nameEdit})
        if (!w->isHidden()) {
            w->setFocus();
            break;
        }
}

void ConnectionWizard::startEdit(const SavedConnection& info)
{
    m_state->startEdit(info);
    showState();
    // Under m_loading, each setText does not push half-filled fields into the state; the preview
    // is read from the state that startEdit filled.
    m_loading = true;
    serverEdit->setText(info.address);
    userEdit->setText(info.userName);
    passwordEdit->setText(info.password);
    databaseCombo->setEditText(info.dbName);
    nameEdit->setText(info.name);
    m_loading = false;
    preview->setPlainText(m_state->preview());
    m_settings = info.settings;
    settingsButton->setToolTip(ConnectionMarkText(info.name, m_settings));
}

void ConnectionWizard::chooseSettings()
{
    std::optional<ConnectionSettings> chosen;
    // When set, settingsHook replaces the dialog; an empty result, like Cancel, keeps the current
    // settings.
    if (settingsHook) {
        chosen = settingsHook(m_settings);
    } else {
        ConnectionSettingsDialog dialog(nameEdit->text(), m_settings, this);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.settings();
    }
    if (!chosen)
        return;
    m_settings = *chosen;
    // Marks the settings to be stored by RunWizard after a successful save; settings that were
    // never chosen are not written.
    m_settingsChosen = true;
    settingsButton->setToolTip(ConnectionMarkText(nameEdit->text(), m_settings));
}

void ConnectionWizard::browse()
{
    const QString current = databaseCombo->currentText();
    std::optional<QString> chosen;
    if (browseHook) {
        // When set, browseHook likewise replaces the file, folder and connection-string dialogs.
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
        // The string builder returns the current text on Cancel, so the field gets it back
        // unchanged.
        case BrowseKind::DataLink: chosen = EditConnectionString(this, current); break;
        }
    }
    // No choice leaves the typed text as it was.
    if (chosen)
        databaseCombo->setEditText(*chosen);
}

void ConnectionWizard::openInBackground(const QString& text, const std::function<void(Session&)>& work,
                                        const std::function<void(const QString& error)>& done)
{
    // While set, m_giveUp marks a login as under way; the test button, reject and done check it.
    // Giving up abandons the worker and restores the buttons without calling done.
    m_giveUp = [this] {
        m_tester->abandon();
        m_giveUp = nullptr;
        setWaiting(false);
    };
    setWaiting(true);
    m_tester->loginAndRun(
        ProfileOfString(text),
        [work](Session* session) {
            // Work is skipped when it is empty or when no session was passed.
            if (work && session)
                work(*session);
        },
        [this, done](const QString& error) {
            // The worker is closed and the buttons restored before done runs, so done can start
            // another login.
            m_tester->close();
            m_giveUp = nullptr;
            setWaiting(false);
            RunGuarded([&] { done(error); });
        });
}

void ConnectionWizard::setWaiting(bool waiting)
{
    testButton->setText(waiting ? OwnText("Give up", "放弃") : GetLanguageText(QStringLiteral("0023"), QStringLiteral("测试连接")));
    testButton->setToolTip(waiting ? OwnText("Connecting… Give the login up (Esc)", "正在连接…放弃登录（Esc）") : QString());
    // OK and ODBC are disabled while waiting; Cancel stays enabled, and reject turns it into
    // giving up.
    for (QWidget* w : {static_cast<QWidget*>(okButton), static_cast<QWidget*>(odbcButton)})
        w->setEnabled(!waiting);
    setCursor(waiting ? Qt::BusyCursor : Qt::ArrowCursor);
}

void ConnectionWizard::reject()
{
    // Esc or Cancel during a login gives the login up and keeps the dialog open.
    if (m_giveUp) {
        m_giveUp();
        return;
    }
    QDialog::reject();
}

void ConnectionWizard::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    // OK during a login is ignored, and the dialog stays open.
    if (m_giveUp)
        return;   // a login is under way
    RunGuarded([&] {
        // The dialog closes only when validation reports valid; otherwise it stays open for
        // corrections.
        m_state->validateOk([this](bool valid) {
            if (valid)
                QDialog::done(QDialog::Accepted);
        });
    });
}

namespace {
bool RunWizard(ConnectionWizard& dialog, const std::function<void()>& refreshTrees, QTreeWidget* tree)
{
    // On Cancel nothing is saved, refreshed or selected, and the result is false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    RunGuarded([&] {
        // The settings follow a renamed connection (the save moves them); those chosen here are
        // stored after it, under the name saved.
        if (dialog.state().save() && dialog.settingsChosen())
            StoreConnectionSettings(dialog.state().type(), dialog.state().name, dialog.connectionSettings());
    });
    // The trees are refreshed before the node is selected, so a newly saved connection has a node
    // to select.
    if (refreshTrees)
        refreshTrees();
    // Selects by the name in the state, so a renamed connection is found under its new name.
    if (tree)
        SelectConnectionNode(tree, dialog.state().type(), dialog.state().name);
    return true;
}
}   // namespace

bool ShowNewConnectionWizard(QWidget* parent, const QString& type, const std::function<void()>& refreshTrees,
                             QTreeWidget* tree)
{
    ConnectionWizard dialog(type, parent);
    // Sets the state to a blank connection and fills the widgets before exec shows them.
    dialog.startNew();
    return RunWizard(dialog, refreshTrees, tree);
}

bool ShowEditConnectionWizard(QWidget* parent, const QString& type, const SavedConnection& info,
                              const std::function<void()>& refreshTrees, QTreeWidget* tree)
{
    ConnectionWizard dialog(type, parent);
    // Loads the saved connection, its fields and its settings into the dialog before exec.
    dialog.startEdit(info);
    return RunWizard(dialog, refreshTrees, tree);
}
