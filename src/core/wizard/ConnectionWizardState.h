#pragma once
#include "base/AppError.h"
// What the connection wizard knows and decides, without widgets: the arrangement per database
// type, the field texts, the version and template choices, the preview, the connection test,
// the OK validation, the SQL Server database list and saving.
#include "config/SavedConnections.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>


enum class BrowseKind { File, Folder, DataLink };
enum class DatabaseButton { None, DropDown, Browse };

// How the wizard lays itself out for one database type.
struct TypeArrangement {
    QStringList hiddenGroups;                 // "Addr", "UserName", "PassWord", "Ver1", "Ver2"
    DatabaseButton button = DatabaseButton::None;
    std::optional<BrowseKind> browseKind;     // nullopt: unchanged
    std::optional<QString> fileFilter;        // "description|pattern"; nullopt: unchanged
    std::optional<int> marker;                // y of the arrow marker; nullopt: not moved
    bool odbcButton = false;
};
[[nodiscard]] TypeArrangement ArrangementFor(const QString& type);

// "desc|pattern|desc|pattern" as a file dialog filter: "desc (pattern);;desc (pattern)".
[[nodiscard]] QString QtFileFilter(const QString& filter);

inline constexpr char kDatabaseListQuery[] = "select   name   from   master..sysdatabases ";

class ConnectionWizardState {
public:
    // Logs in with a connection string (and out again), then calls `done` with the reason it
    // failed, or an empty text. A login the user gives up calls nothing: nothing is shown then,
    // nothing saved.
    using Done = std::function<void(const QString& error)>;
    using Opener = std::function<void(const QString& connectionString, Done done)>;
    // Logs in, runs a query and hands the first column of its rows as text to `done` (or why not).
    using ListDone = std::function<void(const QStringList& names, const QString& error)>;
    using Lister = std::function<void(const QString& connectionString, const QString& sql, ListDone done)>;

    explicit ConnectionWizardState(const QString& type);
    ~ConnectionWizardState();

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setLister(Lister lister) { m_lister = std::move(lister); }

    [[nodiscard]] const QString& type() const { return m_type; }
    [[nodiscard]] const TypeArrangement& arrangement() const { return m_arrangement; }
    [[nodiscard]] BrowseKind browseKind() const { return m_browseKind; }
    [[nodiscard]] const QString& fileFilter() const { return m_fileFilter; }
    [[nodiscard]] int marker() const { return m_marker; }
    [[nodiscard]] bool isCustomConnect() const { return m_type == QLatin1String(kCustomConnect); }

    // Field texts, as typed (hidden fields keep theirs).
    QString addr = QStringLiteral("127.0.0.1");
    QString userName = QStringLiteral("sa");
    QString passWord;
    QString dbName;
    QString name;

    [[nodiscard]] const QStringList& versions() const { return m_versions; }
    [[nodiscard]] const QStringList& templates() const { return m_templates; }
    [[nodiscard]] int versionIndex() const { return m_version; }
    [[nodiscard]] int templateIndex() const { return m_template; }
    [[nodiscard]] QString versionText() const;
    [[nodiscard]] QString templateText() const;
    // The resolved string, or why the values cannot be put into the template.
    [[nodiscard]] const QString& preview() const { return m_previewError.isEmpty() ? m_preview : m_previewError; }

    // Step by step as the dialog runs.
    void startNew();
    void startEdit(const SavedConnection& info);
    void chooseVersion(int index);    // "ComboBox2Change"
    void chooseTemplate(int index);   // "ComboBox3Change"
    void updatePreview();             // after any field change

    // The text the test and the OK validation connect with.
    [[nodiscard]] QString connectionText() const { return isCustomConnect() ? dbName : m_preview; }
    // Each hands its outcome on when the login ended (at once with a stand-in opener).
    // Warning 1012 + CR CR + the driver's text on failure.
    void tryConnect(const QString& text, std::function<void(bool connected)> then);
    void test();   // info 1014 on success
    // Connect first, then the trimmed name (1013), then a name no other connection of the type
    // bears (1049), so a duplicate is refused while the dialog still holds what was typed.
    void validateOk(std::function<void(bool valid)> then);

    // The SQL Server database list, filled at most once (an empty result is tried again).
    [[nodiscard]] const QStringList& databaseList() const { return m_databases; }
    void fillDatabaseList(std::function<void()> then);

    // Stores the values: AddConnection for a new one; for an edit, UpdateConnection of the very
    // record startEdit was given. False when that record is gone (said with a warning).
    bool save() const;

private:
    QString m_type;
    TypeArrangement m_arrangement;
    BrowseKind m_browseKind = BrowseKind::File;
    QString m_fileFilter;
    int m_marker = 155;
    QStringList m_versions;
    QStringList m_templates;
    int m_version = -1;
    int m_template = -1;
    QString m_preview;
    QString m_previewError;
    bool m_editing = false;
    QString m_editName;
    int m_editPosition = -1;
    QStringList m_databases;
    Opener m_opener;
    Lister m_lister;
};
