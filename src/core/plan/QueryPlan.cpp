/*
 * Asks Postgres, MariaDB or SQLite for a statement's execution plan and turns the reply into a
 * flat QueryPlan whose nodes point to their parents and children by index. ExplainOn builds the
 * request with PlanRequest and runs it. A writing statement run under ANALYZE is wrapped in a
 * transaction or savepoint that is rolled back afterwards. The JSON text or SQLite rows then go to
 * the matching parser. The JSON parsers walk the tree depth first, filling estimated and measured
 * rows and times. MarkHeaviest then flags the heavy nodes, weighed by own cost for Postgres and by
 * rows for MariaDB; SQLite plans get no marks.
 */
#include "plan/QueryPlan.h"

#include "base/AppError.h"
#include "dataset/Dataset.h"
#include "db/Session.h"
#include "db/SessionQuery.h"
#include "guard/StatementClassifier.h"
#include "sql/SqlStatements.h"
#include "lang/LanguageText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
AppError NotAPlan(const QString& why)
{
    return AppError(OwnText("The database's plan could not be read: %1", "无法读取数据库给出的执行计划：%1").arg(why));
}

// Invalid JSON throws with the parser's message and the byte offset where it failed.
QJsonDocument ParseJson(const QByteArray& json)
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw NotAPlan(OwnText("%1 at offset %2", "位置 %2：%1").arg(error.errorString()).arg(error.offset));
    return doc;
}

// Accepts a JSON number, or a string that parses as one (for example "12.5"). Any other value
// gives nullopt, so the field stays empty rather than zero.
std::optional<double> Number(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

// "key: value; key: a, b" for those of the keys the object has (texts or lists of texts).
QString Details(const QJsonObject& o, std::initializer_list<const char*> keys)
{
    QStringList detail;
    for (const char* key : keys) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString())
            detail << QStringLiteral("%1: %2").arg(QLatin1String(key), v.toString());
        else if (v.isArray())
            detail << QStringLiteral("%1: %2").arg(QLatin1String(key), v.toVariant().toStringList().join(QStringLiteral(", ")));
    }
    // Keys that are missing, or that hold neither text nor an array, are skipped; when none apply
    // the result is empty.
    return detail.join(QStringLiteral("; "));
}

// Nodes are appended in the order they are visited, so a parent's index is always lower than its
// children's; parent -1 marks a root.
int AddNode(QueryPlan& plan, PlanNode node, int parent)
{
    node.parent = parent;
    plan.nodes.push_back(std::move(node));
    const int index = int(plan.nodes.size()) - 1;
    if (parent >= 0)
        plan.nodes[std::size_t(parent)].children.push_back(index);
    return index;
}

void AddPostgresNode(QueryPlan& plan, const QJsonObject& p, int parent)
{
    PlanNode node;
    node.operation = p.value(QLatin1String("Node Type")).toString();
    // Appends the join type, for example "Hash Join (Inner)".
    if (const QString join = p.value(QLatin1String("Join Type")).toString(); !join.isEmpty())
        node.operation += u' ' + QStringLiteral("(%1)").arg(join);
    node.object = p.value(QLatin1String("Relation Name")).toString();
    // The alias is added only when it differs from the table name, for example "orders o".
    if (const QString alias = p.value(QLatin1String("Alias")).toString(); !alias.isEmpty() && alias != node.object)
        node.object += u' ' + alias;
    if (const QString index = p.value(QLatin1String("Index Name")).toString(); !index.isEmpty())
        node.object += (node.object.isEmpty() ? QString() : QStringLiteral(" · ")) + index;
    node.detail = Details(p, {"Filter", "Index Cond", "Hash Cond", "Merge Cond", "Join Filter", "Sort Key", "Group Key"});
    node.rows = Number(p, "Plan Rows");
    node.cost = Number(p, "Total Cost");
    // The per-loop figures are multiplied by the loop count, which is 1 when missing; for example
    // 10 rows over 5 loops gives 50.
    if (const std::optional<double> actual = Number(p, "Actual Rows")) {
        const double loops = Number(p, "Actual Loops").value_or(1);
        node.actualRows = *actual * loops;
        if (const std::optional<double> time = Number(p, "Actual Total Time"))
            node.milliseconds = *time * loops;
    }
    // The node is added before its children, so they can be given its index as their parent.
    const int index = AddNode(plan, node, parent);
    for (const QJsonValue& child : p.value(QLatin1String("Plans")).toArray())
        AddPostgresNode(plan, child.toObject(), index);
}

// MariaDB's plan is nested objects: every object under a key is a step named by the key (a
// "query_block", a "table", a "filesort", ...); arrays ("nested_loop", "union_result"'s
// "query_specifications") hold steps side by side.
void AddMariaDbSteps(QueryPlan& plan, const QJsonObject& o, int parent)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        // An array gets no node of its own; each object in it becomes a step under the same
        // parent.
        if (it.value().isArray()) {
            for (const QJsonValue& item : it.value().toArray())
                if (item.isObject())
                    AddMariaDbSteps(plan, item.toObject(), parent);
            continue;
        }
        // Plain values such as numbers and texts are fields of the step, not steps.
        if (!it.value().isObject())
            continue;
        const QJsonObject step = it.value().toObject();
        PlanNode node;
        node.operation = it.key();
        node.object = step.value(QLatin1String("table_name")).toString();
        // A query block is labelled by its select_id, for example "select #1".
        if (node.operation == u"query_block")
            node.object = QStringLiteral("select #%1").arg(step.value(QLatin1String("select_id")).toVariant().toString());
        node.detail = Details(step, {"access_type", "key", "used_key_parts", "attached_condition", "possible_keys"});
        node.rows = Number(step, "rows");
        node.filtered = Number(step, "filtered");
        node.actualRows = Number(step, "r_rows");
        node.milliseconds = Number(step, "r_total_time_ms");
        // When no total time is given, the table time is used.
        if (!node.milliseconds)
            node.milliseconds = Number(step, "r_table_time_ms");
        // Recursing into the step itself makes every object-valued member of the step a child
        // step.
        AddMariaDbSteps(plan, step, AddNode(plan, node, parent));
    }
}

// Marks the nodes that weigh most: at least half of the heaviest one's weight.
void MarkHeaviest(QueryPlan& plan, const std::vector<double>& weight)
{
    // Because it starts at 0, a weight of zero or less is never chosen; when all weights are 0,
    // heaviest is not assigned and nothing is marked.
    double most = 0;
    for (std::size_t i = 0; i < weight.size(); ++i)
        if (weight[i] > most) {
            most = weight[i];
            plan.heaviest = int(i);
        }
    if (most <= 0)
        return;
    // For example, weights 8, 3 and 4 mark the first and third nodes, since 4 >= 8 / 2.
    for (std::size_t i = 0; i < weight.size(); ++i)
        plan.nodes[i].marked = weight[i] >= most / 2;
}
}   // namespace

bool CanExplain(DatabaseKind kind)
{
    return kind == DatabaseKind::Sqlite || kind == DatabaseKind::Postgres || kind == DatabaseKind::MariaDb;
}

bool CanAnalyze(DatabaseKind kind)
{
    return kind == DatabaseKind::Postgres || kind == DatabaseKind::MariaDb;
}

// SQLite has no analyze form, so the flag is ignored there; any other kind of database gets empty
// text.
QString PlanRequest(DatabaseKind kind, const QString& statement, bool analyze)
{
    switch (kind) {
    case DatabaseKind::Sqlite:
        return QStringLiteral("EXPLAIN QUERY PLAN ") + statement;
    case DatabaseKind::Postgres:
        return (analyze ? QStringLiteral("EXPLAIN (ANALYZE, FORMAT JSON) ") : QStringLiteral("EXPLAIN (FORMAT JSON) "))
               + statement;
    case DatabaseKind::MariaDb:
        return (analyze ? QStringLiteral("ANALYZE FORMAT=JSON ") : QStringLiteral("EXPLAIN FORMAT=JSON ")) + statement;
    default:
        return QString();
    }
}

QueryPlan ParsePostgresPlan(const QByteArray& json)
{
    const QJsonDocument doc = ParseJson(json);
    // The first element is taken when the reply is an array; a bare object is used as it is.
    const QJsonObject top = doc.isArray() ? doc.array().first().toObject() : doc.object();
    if (!top.value(QLatin1String("Plan")).isObject())
        throw NotAPlan(OwnText("no \"Plan\" in it", "其中没有 \"Plan\""));
    QueryPlan plan;
    plan.raw = QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
    AddPostgresNode(plan, top.value(QLatin1String("Plan")).toObject(), -1);
    // A node's own cost: its total less its children's totals.
    std::vector<double> own(plan.nodes.size(), 0);
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        double cost = plan.nodes[i].cost.value_or(0);
        for (const int c : plan.nodes[i].children)
            cost -= plan.nodes[std::size_t(c)].cost.value_or(0);
        // Clamped at 0. For example, a total of 100 with children of 60 and 30 leaves 10.
        own[i] = std::max(0.0, cost);
    }
    MarkHeaviest(plan, own);
    return plan;
}

QueryPlan ParseMariaDbPlan(const QByteArray& json)
{
    const QJsonDocument doc = ParseJson(json);
    if (!doc.isObject() || doc.object().isEmpty())
        throw NotAPlan(OwnText("not a JSON object", "不是 JSON 对象"));
    QueryPlan plan;
    plan.raw = QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
    AddMariaDbSteps(plan, doc.object(), -1);
    std::vector<double> rows(plan.nodes.size(), 0);
    for (std::size_t i = 0; i < plan.nodes.size(); ++i)
        rows[i] = plan.nodes[i].actualRows.value_or(plan.nodes[i].rows.value_or(0));
    MarkHeaviest(plan, rows);
    return plan;
}

QueryPlan ParseSqlitePlan(const QList<SqlitePlanRow>& rows)
{
    QueryPlan plan;
    // Maps each row id to its node index. A parent id not met before gives -1 and the row becomes
    // a root, so parents must come before their children.
    QHash<int, int> nodeOfId;
    QStringList raw;
    for (const SqlitePlanRow& row : rows) {
        PlanNode node;
        const qsizetype space = row.detail.indexOf(u' ');
        // The whole detail text serves as both the operation and the detail.
        node.operation = row.detail;
        node.detail = row.detail;
        // "SCAN orders", "SEARCH customers USING INTEGER PRIMARY KEY (rowid=?)"
        if (space > 0 && (row.detail.startsWith(u"SCAN ") || row.detail.startsWith(u"SEARCH ")))
            node.object = row.detail.mid(space + 1).section(u' ', 0, 0);
        nodeOfId.insert(row.id, AddNode(plan, node, nodeOfId.value(row.parent, -1)));
        // Keeps each row as "id|parent|detail" for the raw view.
        raw << QStringLiteral("%1|%2|%3").arg(row.id).arg(row.parent).arg(row.detail);
    }
    plan.raw = raw.join(u'\n');
    return plan;
}

QueryPlan ExplainOn(Session& session, const QString& statement, bool analyze)
{
    const DatabaseKind kind = session.databaseKind();
    if (!CanExplain(kind))
        throw AppError(OwnText("Explain is not available for this database.", "此数据库不支持执行计划。"));
    // Analyze is dropped where the database cannot run it, so SQLite always gets a plain plan.
    analyze = analyze && CanAnalyze(kind);
    bool changesData = false;
    // The undo is needed if any statement of the script writes.
    for (const ClassifiedStatement& s : ClassifyScript(statement, session.sqlDialect()))
        changesData = changesData || s.writes;
    // ANALYZE runs the statement: what it changes is undone afterwards.
    const bool undo = analyze && changesData;
    // Inside an open transaction the undo uses a savepoint, so only the explained statement's
    // effects are rolled back and the surrounding transaction stays open.
    const bool inTransaction = undo && session.transactionOpen();
    if (undo)
        session.execute(inTransaction ? QStringLiteral("SAVEPOINT kestrine_explain") : QStringLiteral("BEGIN"));
    Dataset result;
    try {
        FillDataset(result, session, PlanRequest(kind, statement, analyze));
    } catch (...) {
        if (undo)
            session.execute(inTransaction ? QStringLiteral("ROLLBACK TO SAVEPOINT kestrine_explain") : QStringLiteral("ROLLBACK"));
        throw;
    }
    if (undo)
        session.execute(inTransaction ? QStringLiteral("ROLLBACK TO SAVEPOINT kestrine_explain") : QStringLiteral("ROLLBACK"));
    if (kind == DatabaseKind::Sqlite) {
        QList<SqlitePlanRow> rows;
        const int id = result.fieldIndex(QStringLiteral("id")), parent = result.fieldIndex(QStringLiteral("parent")),
                  detail = result.fieldIndex(QStringLiteral("detail"));
        // SQLite's plan rows must have id, parent and detail columns; otherwise the plan cannot be
        // read.
        if (id < 0 || parent < 0 || detail < 0)
            throw NotAPlan(OwnText("no id, parent and detail fields", "没有 id、parent 和 detail 字段"));
        for (qint64 r = 0; r < result.recordCount(); ++r)
            rows.append({result.displayText(r, id).toInt(), result.displayText(r, parent).toInt(), result.displayText(r, detail)});
        return ParseSqlitePlan(rows);
    }
    QString text;
    // The JSON comes in the first column, possibly spread over several rows, which are joined with
    // newlines before parsing.
    for (qint64 r = 0; r < result.recordCount(); ++r)
        text += result.displayText(r, 0) + u'\n';
    return kind == DatabaseKind::Postgres ? ParsePostgresPlan(text.toUtf8()) : ParseMariaDbPlan(text.toUtf8());
}

QString StatementAt(const QString& script, int position, SqlDialect dialect)
{
    // Empty text when no statement lies at the position.
    const std::optional<SqlStatement> s = SqlStatementAt(script, position, dialect);
    return s ? s->text(script).toString() : QString();
}
