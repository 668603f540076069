/*
 * Edits an ODBC connection string through fields (driver or data source, file, server, port,
 * database, user, password) or directly as text. m_raw holds the real string. RawEdit shows it
 * with passwords masked unless Show password is checked, and only while it is checked do hand
 * edits reach m_raw. A change in any field rebuilds the whole string from the fields, replacing
 * hand edits; load splits a string back into the fields. The test button logs in with the current
 * string on a session worker of its own.
 */
#include "dialogs/ConnectionStringBuilder.h"

#include "base/AppError.h"
#include "base/PasswordMask.h"
#include "db/ConnectionProfile.h"
#include "execution/SessionWorker.h"
#include "db/odbc/OdbcCatalog.h"
#include "db/odbc/OdbcDataSources.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kDriverPrefix = QStringLiteral("Driver: ");
const QString kSourcePrefix = QStringLiteral("DSN: ");
}

ConnectionStringBuilder::ConnectionStringBuilder(const QString& initial, QWidget* parent)
    : QDialog(parent),
      Source(new QComboBox(this)),
      FileEdit(new QLineEdit(this)),
      ServerEdit(new QLineEdit(this)),
      PortEdit(new QLineEdit(this)),
      DatabaseEdit(new QLineEdit(this)),
      UserEdit(new QLineEdit(this)),
      PasswordEdit(new QLineEdit(this)),
      RawEdit(new QPlainTextEdit(this)),
      TestButton(new QPushButton(this)),
      ShowPassword(new QCheckBox(OwnText("Show password", "显示密码"), this))
{
    setObjectName(QStringLiteral("ConnectionStringBuilderFRM"));
    setWindowTitle(OwnText("Connection string", "连接串"));
    // Every item carries a prefix saying whether it is a driver or a data source; rebuild strips
    // it again to fill the right part.
    for (const QString& d : ListOdbcDrivers())
        Source->addItem(kDriverPrefix + d);
    for (const OdbcDataSource& s : ListOdbcDataSources())
        Source->addItem(kSourcePrefix + s.name);
    Source->setObjectName(QStringLiteral("Source"));
    RawEdit->setObjectName(QStringLiteral("RawEdit"));
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    ShowPassword->setObjectName(QStringLiteral("ShowPassword"));
    // The password stays hidden, in its field and in the string, until the user asks to see it;
    // the string can be edited by hand while it is shown.
    PasswordEdit->setEchoMode(QLineEdit::Password);
    connect(ShowPassword, &QCheckBox::toggled, this, [this](bool on) {
        PasswordEdit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        // Redraws the string masked or in full to match the box.
        showRaw();
    });
    connect(RawEdit, &QPlainTextEdit::textChanged, this, [this] {
        // Text set by showRaw is skipped through m_showingRaw; while masked, RawEdit holds masked
        // text, which must not overwrite the real string.
        if (!m_showingRaw && ShowPassword->isChecked())
            m_raw = RawEdit->toPlainText();
    });

    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("…"));
    connect(browse, &QToolButton::clicked, this, [this] {
        // The file dialog opens at the current file; cancelling returns an empty name and leaves
        // the field as it was.
        const QString file = QFileDialog::getOpenFileName(this, QString(), FileEdit->text());
        if (!file.isEmpty())
            FileEdit->setText(file);
    });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(OwnText("Driver or data source:", "驱动程序或数据源："), Source);
    form->addRow(OwnText("Database file:", "数据库文件："), fileRow);
    form->addRow(OwnText("Server:", "服务器："), ServerEdit);
    form->addRow(OwnText("Port:", "端口："), PortEdit);
    form->addRow(OwnText("Database:", "数据库："), DatabaseEdit);
    form->addRow(OwnText("User:", "用户名："), UserEdit);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(PasswordEdit, 1);
    passwordRow->addWidget(ShowPassword);
    form->addRow(OwnText("Password:", "密码："), passwordRow);
    form->addRow(OwnText("Connection string:", "连接串："), RawEdit);
    RawEdit->setMinimumHeight(70);

    TestButton->setText(GetLanguageText(QStringLiteral("0023"), QStringLiteral("测试连接")));
    TestButton->setObjectName(QStringLiteral("TestButton"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(GetLanguageText(QStringLiteral("0009"), QStringLiteral("确定")));
    buttons->button(QDialogButtonBox::Cancel)->setText(GetLanguageText(QStringLiteral("0010"), QStringLiteral("取消")));
    buttons->addButton(TestButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The test logs in on a session worker of its own; the dialog says how it went when it is done.
    auto* test = new SessionWorker(this);
    connect(TestButton, &QPushButton::clicked, this, [this, test] {
        // Disabled until the login ends, so only one test runs at a time.
        TestButton->setEnabled(false);
        // The work is empty, so the test only logs in; the callback gets an empty error on
        // success.
        test->loginAndRun(ProfileOfString(connectionString()), {}, [this, test](const QString& error) {
            // The worker is closed once the login ends, whether or not it worked, and the button
            // is enabled again.
            test->close();
            TestButton->setEnabled(true);
            if (error.isEmpty())
                ShowInfo(GetLanguageText(QStringLiteral("1014"), QStringLiteral("测试连接成功！")));
            else
                ShowWarning(JoinMessage(
                    GetLanguageText(QStringLiteral("1012"), QStringLiteral("由于以下原因，连接数据库失败！")), error));
        });
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(520, 380);

    // load runs before the change signals are connected, so filling the fields does not rebuild
    // the string and the initial text stays as given.
    load(initial);
    connect(Source, &QComboBox::currentIndexChanged, this, [this] { rebuild(); });
    for (QLineEdit* e : {FileEdit, ServerEdit, PortEdit, DatabaseEdit, UserEdit, PasswordEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { rebuild(); });
}

QString ConnectionStringBuilder::connectionString() const
{
    // Leading and trailing whitespace is dropped from the string handed out and tested.
    return m_raw.trimmed();
}

void ConnectionStringBuilder::setRaw(const QString& text)
{
    m_raw = text;
    showRaw();
}

void ConnectionStringBuilder::showRaw()
{
    const bool shown = ShowPassword->isChecked();
    // Set around setPlainText so the textChanged handler ignores text this method writes.
    m_showingRaw = true;
    RawEdit->setPlainText(shown ? m_raw : MaskPasswords(m_raw));
    // Read-only only while masking actually changed the text, so the masked form cannot be edited.
    RawEdit->setReadOnly(!shown && MaskPasswords(m_raw) != m_raw);
    m_showingRaw = false;
}

void ConnectionStringBuilder::load(const QString& text)
{
    m_loading = true;
    const OdbcStringParts p = ParseOdbcStringParts(text);
    // A data source is preferred over a driver; with neither named, the wanted text is the bare
    // driver prefix.
    const QString wanted = p.dataSource.isEmpty() ? kDriverPrefix + p.driver : kSourcePrefix + p.dataSource;
    int index = Source->findText(wanted, Qt::MatchFixedString);
    // A driver or data source not installed here is added to the list, so it stays selected and is
    // rebuilt. If neither is named and nothing matches, the index stays -1 and nothing is
    // selected.
    if (index < 0 && (!p.driver.isEmpty() || !p.dataSource.isEmpty())) {
        Source->addItem(wanted);
        index = Source->count() - 1;
    }
    Source->setCurrentIndex(index);
    FileEdit->setText(p.file);
    ServerEdit->setText(p.server);
    PortEdit->setText(p.port);
    DatabaseEdit->setText(p.database);
    UserEdit->setText(p.user);
    PasswordEdit->setText(p.password);
    // Keeps the given text itself instead of rebuilding it from the parsed parts.
    setRaw(text);
    m_loading = false;
}

void ConnectionStringBuilder::rebuild()
{
    // Without this guard, the field updates in load would rebuild the string once per field.
    if (m_loading)
        return;
    OdbcStringParts p;
    const QString source = Source->currentText();
    // With no selection, or an item without a known prefix, neither driver nor data source is set
    // in the rebuilt string.
    if (source.startsWith(kDriverPrefix))
        p.driver = source.mid(kDriverPrefix.size());
    else if (source.startsWith(kSourcePrefix))
        p.dataSource = source.mid(kSourcePrefix.size());
    p.file = FileEdit->text();
    p.server = ServerEdit->text();
    p.port = PortEdit->text();
    p.database = DatabaseEdit->text();
    p.user = UserEdit->text();
    p.password = PasswordEdit->text();
    setRaw(BuildOdbcString(p));
}

QString EditConnectionString(QWidget* parent, const QString& initial)
{
    ConnectionStringBuilder dialog(initial, parent);
    // OK returns the trimmed string; Cancel or closing the window returns initial unchanged.
    return dialog.exec() == QDialog::Accepted ? dialog.connectionString() : initial;
}
