#pragma once
// What each statement of a script does, read from its tokens alone (no database is asked): its
// first keyword after comments and any WITH clause, whether an UPDATE or DELETE has a WHERE at
// its top level, whether it writes, whether it would switch a read-only connection to writing or
// end the transaction that keeps it read-only, and whether its effect cannot be read from the
// text at all (DO, CALL, EXECUTE). Used before a script runs on a protected or read-only
// connection. The statements are those the sessions run (sql/SqlStatements.h), read by the
// dialect's own rules, so what is checked is what runs.
#include "sql/SqlLexer.h"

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
    Opaque,   // DO, CALL, EXEC / EXECUTE, PREPARE of a string: what they do is not in the text
};

// Every protected kind, in the order the options list them.
inline constexpr ProtectedKind kProtectedKinds[] = {ProtectedKind::UpdateWithoutWhere, ProtectedKind::DeleteWithoutWhere,
                                                    ProtectedKind::Drop, ProtectedKind::Truncate, ProtectedKind::Alter,
                                                    ProtectedKind::Opaque};

// The kind's stored name ("update-without-where", ...) and its text in the interface language.
[[nodiscard]] QString ProtectedKindKey(ProtectedKind kind);
[[nodiscard]] QString ProtectedKindText(ProtectedKind kind);
[[nodiscard]] ProtectedKind ProtectedKindFromKey(const QString& key);

struct ClassifiedStatement {
    QString text;            // the statement as written, without its terminator
    qsizetype start = 0;     // where it stands in the script
    qsizetype end = 0;
    QString keyword;         // its first keyword after comments and WITH, upper case; empty when none
    bool writes = false;              // changes data, schema, rights or settings that persist
    bool changesAccessMode = false;   // could make a read-only connection writable (SET / RESET of
                                      // the mode, set_config, RESET ALL, BEGIN ... READ WRITE)
    bool endsTransaction = false;     // COMMIT, ROLLBACK, BEGIN, SET autocommit and the like
    bool opaque = false;              // runs code the text does not show (DO, CALL, EXECUTE)
    bool clientData = false;          // data goes between the server and the client's files or
                                      // streams: COPY ... FROM STDIN / TO STDOUT, LOAD ... LOCAL
    QList<ProtectedKind> protectedKinds;   // every protected kind it is, inner statements included

    [[nodiscard]] ProtectedKind protectedKind() const
    {
        return protectedKinds.isEmpty() ? ProtectedKind::None : protectedKinds.front();
    }
};

// The statements of a script in order (empty ones and client commands left out), each classified.
[[nodiscard]] QList<ClassifiedStatement> ClassifyScript(const QString& sql, SqlDialect dialect);

// The statements of the script that are of a kind among `kindKeys` (ProtectedKindKey names):
// what a protected connection asks about before the script runs.
[[nodiscard]] QList<ClassifiedStatement> ProtectedStatementsOf(const QString& sql, const QStringList& kindKeys,
                                                               SqlDialect dialect);
// The first of the statement's kinds that is among `kindKeys`.
[[nodiscard]] ProtectedKind AskedKindOf(const ClassifiedStatement& statement, const QStringList& kindKeys);

// The question asked before `sql` runs on the protected connection `connectionName`: its
// statements of the kinds in `kindKeys`, listed; empty when it holds none.
[[nodiscard]] QString ProtectionQuestion(const QString& connectionName, const QString& sql, const QStringList& kindKeys,
                                         SqlDialect dialect);
