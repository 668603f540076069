/*
 * Holds the connection wizard's state for one database type: the form layout for that type, the
 * chosen version and template, the field values, and a preview of the resolved connection string.
 * Choosing a version loads its templates and picks the first one, and choosing a template
 * refreshes the preview, so startNew and startEdit each set everything up in one call. Opening
 * goes through m_opener and listing databases through m_lister, both reporting through a callback;
 * the defaults set here run on the calling thread. Testing, validating and listing databases
 * connect through tryConnect, which warns the user on failure.
 */
#include "wizard/ConnectionWizardState.h"

#include "base/AppError.h"
#include "config/TemplateCatalogue.h"
#include "db/OpenSession.h"
#include "db/SessionQuery.h"
#include "db/Placeholders.h"
#include "dataset/Dataset.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"

TypeArrangement ArrangementFor(const QString& type)
{
    struct Row {
        const char* type;
        QStringList hidden;
        DatabaseButton button;
        std::optional<BrowseKind> browse;
        const char* filter;
        bool odbc;
    };
    static const Row rows[] = {
        {"Microsoft SQL Server", {}, DatabaseButton::DropDown, std::nullopt, nullptr, false},
        {"Oracle DBMS", {"Addr"}, DatabaseButton::None, std::nullopt, nullptr, false},
        {"Microsoft Access", {"Addr", "UserName"}, DatabaseButton::Browse, BrowseKind::File,
         "*Microsoft Access 文件|*.mdb", false},
        {"InterBase", {}, DatabaseButton::Browse, BrowseKind::File, "InterBase 数据库 *.gdb|*.gdb", false},
        {"FoxPro/dBase", {"Addr", "UserName", "PassWord"}, DatabaseButton::Browse, BrowseKind::Folder, nullptr, false},
        {"Paradox", {"Addr", "UserName", "PassWord"}, DatabaseButton::Browse, BrowseKind::Folder, nullptr, false},
        {"SqlAnyWhere", {}, DatabaseButton::Browse, BrowseKind::File, "Sybase SqlAnyWhere *.db|*.db", false},
        {"MySQL", {}, DatabaseButton::None, std::nullopt, nullptr, false},
        {"DB2", {}, DatabaseButton::None, std::nullopt, nullptr, false},
        {"Informix", {}, DatabaseButton::None, std::nullopt, nullptr, false},
        {"Other Databases", {}, DatabaseButton::None, std::nullopt, nullptr, false},
        {"Custom Connect", {"UserName", "PassWord", "Addr", "Ver1", "Ver2"}, DatabaseButton::Browse,
         BrowseKind::DataLink, nullptr, true},
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& r = rows[i];
        // Types must match exactly, case included; an unknown type gets a default TypeArrangement.
        if (type != QString::fromUtf8(r.type))
            continue;
        TypeArrangement a;
        a.hiddenGroups = r.hidden;
        a.button = r.button;
        a.browseKind = r.browse;
        if (r.filter)
            a.fileFilter = QString::fromUtf8(r.filter);
        // The marker grows by 14 per row: MySQL, the eighth row, gets 156 + 14 × 7 = 254.
        a.marker = 156 + 14 * i;
        a.odbcButton = r.odbc;
        return a;
    }
    return {};
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Pairs of description and pattern become Qt's filter form, with ";" between patterns turned
    // into spaces: "Text|*.txt;*.log" gives "Text (*.txt *.log)". A last part without a partner is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return out.join(QStringLiteral(";;"));
}

ConnectionWizardState::ConnectionWizardState(const QString& type)
    : m_type(type), m_arrangement(ArrangementFor(type))
{
    if (m_arrangement.browseKind)
        m_browseKind = *m_arrangement.browseKind;
    if (m_arrangement.fileFilter)
        m_fileFilter = *m_arrangement.fileFilter;
    if (m_arrangement.marker)
        m_marker = *m_arrangement.marker;
    // Where no dialog gives a worker: on the calling thread.
    m_opener = [](const QString& text, const Done& done) {
        // The opened session is released at once, because only whether opening threw matters here.
        // An AppError's message goes to done.
        try {
            (void)OpenSession(ProfileOfString(text));
        } catch (const AppError& e) {
            done(e.message());
            return;
        }
        done({});
    };
    m_lister = [](const QString& text, const QString& sql, const ListDone& done) {
        QStringList names;
        try {
            Dataset d;
            const std::unique_ptr<Session> session = OpenSession(ProfileOfString(text));
            // A query that FillDataset refuses without throwing gives an empty list and no error.
            // The first column of each row is taken as a name.
            if (FillDataset(d, *session, sql))
                for (qint64 i = 0; i < d.recordCount(); ++i)
                    names << d.displayText(i, 0);
        } catch (const AppError& e) {
            done({}, e.message());
            return;
        }
        done(names, {});
    };
    m_versions = ListVersions(m_type);
}

ConnectionWizardState::~ConnectionWizardState() = default;

QString ConnectionWizardState::versionText() const
{
    return m_version >= 0 ? m_versions[m_version] : QString();
}

QString ConnectionWizardState::templateText() const
{
    return m_template >= 0 ? m_templates[m_template] : QString();
}

void ConnectionWizardState::startNew()
{
    // Choosing the first version cascades to its first template and a preview.
    if (!m_versions.isEmpty())
        chooseVersion(0);
}

void ConnectionWizardState::startEdit(const SavedConnection& info)
{
    m_editing = true;
    m_editName = info.name;
    m_editPosition = info.position;
    const auto find = [](const QStringList& list, const QString& text) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].compare(text, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    m_version = find(m_versions, info.version);
    // Clearing the templates first means that, when the saved version is not found, no templates
    // from an earlier choice remain.
    m_templates.clear();
    m_template = -1;
    if (m_version >= 0)
        chooseVersion(m_version);
    // This preview still uses the old field values. The fields are assigned below and the preview
    // is rebuilt, so the final preview reflects the saved connection.
    chooseTemplate(m_version >= 0 ? find(m_templates, info.templateName) : -1);
    addr = info.address;
    userName = info.userName;
    passWord = info.password;
    dbName = info.dbName;
    name = info.name;
    if (m_template >= 0)
        updatePreview();
}

void ConnectionWizardState::chooseVersion(int index)
{
    m_version = index;
    if (index < 0)
        return;
    m_templates = ListTemplates(m_type, m_versions[index]);
    m_template = -1;
    if (!m_templates.isEmpty())
        chooseTemplate(0);
}

void ConnectionWizardState::chooseTemplate(int index)
{
    m_template = index;
    if (index < 0) {
        m_preview.clear();
        m_previewError.clear();
    } else {
        updatePreview();
    }
}

void ConnectionWizardState::updatePreview()
{
    SavedConnection values;
    values.userName = userName;
    values.password = passWord;
    values.address = addr;
    values.dbName = dbName;
    // The template text is the connection string before the field values are placed in it. An
    // unresolved profile keeps its problem as the preview error.
    values.connectionString = GetTemplateText(m_type, versionText(), templateText());
    const ConnectionProfile profile = ProfileOf(values);
    m_preview = profile.connectionString;
    m_previewError = profile.resolved ? QString() : profile.problem;
}

void ConnectionWizardState::tryConnect(const QString& text, std::function<void(bool)> then)
{
    const auto failed = [](const QString& reason) {
        ShowWarning(JoinMessage(GetLanguageText(QStringLiteral("1012"), QStringLiteral("由于以下原因，连接数据库失败！")),
                                reason));
    };
    // A preview error stops the attempt before any connection is opened, except for Custom
    // Connect, whose text is not checked here.
    if (!isCustomConnect() && !m_previewError.isEmpty()) {
        failed(m_previewError);
        then(false);
        return;
    }
    // The warning is shown only when the opener reports an error, and then receives true exactly
    // when the error is empty.
    m_opener(text, [failed, then = std::move(then)](const QString& error) {
        if (!error.isEmpty())
            failed(error);
        then(error.isEmpty());
    });
}

void ConnectionWizardState::test()
{
    tryConnect(connectionText(), [](bool connected) {
        if (connected)
            ShowInfo(GetLanguageText(QStringLiteral("1014"), QStringLiteral("测试连接成功！")));
    });
}

void ConnectionWizardState::validateOk(std::function<void(bool)> then)
{
    tryConnect(connectionText(), [this, then = std::move(then)](bool connected) {
        if (!connected) {
            then(false);
            return;
        }
        if (name.trimmed().isEmpty()) {
            ShowWarning(GetLanguageText(QStringLiteral("1013"), QStringLiteral("连接名称不能为空！")));
            then(false);
            return;
        }
        // When editing, the connection's own position is passed. An edited connection without a
        // position may keep its old name.
        if (ConnectionNameTaken(m_type, name, m_editing ? m_editPosition : -1)
            && !(m_editing && m_editPosition < 0 && name == m_editName)) {
            ShowWarning(GetLanguageText(QStringLiteral("1049"), QStringLiteral("连接名称已经存在！")));
            then(false);
            return;
        }
        then(true);
    });
}

void ConnectionWizardState::fillDatabaseList(std::function<void()> then)
{
    // The list is filled once; later calls return the cached names without connecting.
    if (!m_databases.isEmpty()) {
        then();
        return;
    }
    // The preview text is used here rather than connectionText. Because this is captured, the
    // state must outlive both callbacks.
    tryConnect(m_preview, [this, then = std::move(then)](bool connected) {
        if (!connected) {
            then();
            return;
        }
        m_lister(m_preview, QString::fromLatin1(kDatabaseListQuery), [this, then](const QStringList& names, const QString& error) {
            // On error the old list stays as it was, empty if never filled, so the next call tries
            // again.
            if (!error.isEmpty())
                ShowWarning(error);
            else
                m_databases = names;
            then();
        });
    });
}

bool ConnectionWizardState::save() const
{
    // Adding always reports success; only an update can fail, when UpdateConnection returns false
    // for the edited name and position.
    if (!m_editing) {
        AddConnection(m_type, name, userName, passWord, addr, dbName, versionText(), templateText());
        return true;
    }
    if (UpdateConnection(m_type, m_editName, name, userName, passWord, addr, dbName, versionText(), templateText(),
                         m_editPosition))
        return true;
    ShowWarning(OwnText("The connection \"%1\" is no longer saved (another program changed the connections); nothing "
                        "was written.",
                        "连接“%1”已不在保存的连接中（其他程序修改了连接）；没有写入任何内容。")
                    .arg(m_editName));
    return false;
}
