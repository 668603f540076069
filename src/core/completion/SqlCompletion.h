#pragma once
// What the SQL editor offers at the cursor: after "name." the columns of the table that name
// stands for in the statement (an alias or a table of its FROM and JOIN clauses) or the tables
// of that schema; otherwise key words, tables and views, and the columns of the statement's
// tables that start with the word being typed.
#include "completion/SchemaCatalog.h"
#include "sql/SqlLexer.h"

#include <QString>
#include <QStringList>

struct CompletionRequest {
    QString text;
    qsizetype cursor = 0;     // in UTF-16 units
    bool explicitRequest = false;   // Ctrl+Space: also with fewer than two characters typed
    SqlDialect dialect = SqlDialect::Generic;   // how the text is read (strings, comments, statements)
};

struct CompletionOffer {
    qsizetype wordStart = 0;   // where the typed word begins; the chosen entry replaces it
    QString typed;             // the word typed so far
    QStringList entries;       // as they go into the text (names quoted where they must be)
};

// The smallest word that opens the list unasked.
constexpr int kCompletionThreshold = 2;

[[nodiscard]] CompletionOffer OfferCompletion(const CompletionRequest& request, const SchemaCatalog& catalog,
                                              const QStringList& keywords);

// The table each name of the statement's FROM and JOIN clauses stands for: alias -> table and
// table -> table (lower-case keys). Exposed for tests.
[[nodiscard]] QHash<QString, QString> StatementTableNames(const QString& statement);
