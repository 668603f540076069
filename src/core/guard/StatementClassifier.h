#pragma once
// What each statement of a script does, read from its words alone (no database is asked): the
// first keyword after comments and any WITH clause, whether an UPDATE or DELETE has a WHERE at
// its top level (outside parentheses, string constants, quoted names and comments), whether it
// writes, and whether it asks for a read-write transaction. Used before a script runs on a
// protected or read-only connection.
#include <QList>
#include <QString>
#include <QStringList>

// The kinds of statement a protected connection asks about before running them.
enum class ProtectedKind {
    None,
    UpdateWithoutWhere,
    DeleteWithoutWhere,
    Drop,
    Truncate,
    Alter,
};

// Every protected kind, in the order the options list them.
inline constexpr ProtectedKind kProtectedKinds[] = {ProtectedKind::UpdateWithoutWhere, ProtectedKind::DeleteWithoutWhere,
                                                    ProtectedKind::Drop, ProtectedKind::Truncate, ProtectedKind::Alter};

// The kind's stored name ("update-without-where", ...) and its text in the interface language.
[[nodiscard]] QString ProtectedKindKey(ProtectedKind kind);
[[nodiscard]] QString ProtectedKindText(ProtectedKind kind);
[[nodiscard]] ProtectedKind ProtectedKindFromKey(const QString& key);

struct ClassifiedStatement {
    QString text;       // the statement as written, without its ";"
    QString keyword;    // its first keyword after comments and WITH, upper case; empty when none
    bool writes = false;             // changes data, schema, rights or settings that persist
    bool asksReadWrite = false;      // SET ... READ WRITE, BEGIN / START TRANSACTION READ WRITE and the like
    ProtectedKind protectedKind = ProtectedKind::None;
};

// The statements of a script in order (empty ones left out), each classified.
[[nodiscard]] QList<ClassifiedStatement> ClassifyScript(const QString& sql);

// The statements of the script whose kind is among `kindKeys` (ProtectedKindKey names): what a
// protected connection asks about before the script runs.
[[nodiscard]] QList<ClassifiedStatement> ProtectedStatementsOf(const QString& sql, const QStringList& kindKeys);

// The question asked before `sql` runs on the protected connection `connectionName`: its
// statements of the kinds in `kindKeys`, listed; empty when it holds none.
[[nodiscard]] QString ProtectionQuestion(const QString& connectionName, const QString& sql, const QStringList& kindKeys);
