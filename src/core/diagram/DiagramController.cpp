/*
 * Reads schema diagrams through a SessionWorker owned by this object. read() logs in first and
 * posts the read only after that succeeds; readWithNeighbours() posts straight onto the worker's
 * current session. Each posted job fills a shared diagram and error text, and its completion
 * callback emits diagramRead with both.
 */
#include "diagram/DiagramController.h"

#include "base/AppError.h"
#include "execution/SessionWorker.h"
#include "lang/LanguageText.h"

#include <memory>

DiagramController::DiagramController(QObject* parent) : QObject(parent), m_worker(new SessionWorker(this)) {}

void DiagramController::read(const ConnectionProfile& profile, const QList<SchemaObject>& tables)
{
    // A failed login is reported at once, with an empty diagram and the login's message.
    m_worker->login(profile, [this, tables](const QString& loginError) {
        if (!loginError.isEmpty()) {
            emit diagramRead(SchemaDiagram(), loginError);
            return;
        }
        // These are shared pointers because the job and the completion callback are two closures
        // that both use them.
        auto diagram = std::make_shared<SchemaDiagram>();
        auto error = std::make_shared<QString>();
        m_worker->post(
            [diagram, error, tables](Session* session) {
                if (!session)
                    return;
                try {
                    *diagram = ReadSchemaDiagram(*session, tables);
                } catch (const AppError& e) {
                    *error = e.message();
                }
            },
            [this, diagram, error] { emit diagramRead(*diagram, *error); });
    });
}

void DiagramController::readWithNeighbours(const QList<SchemaObject>& tables, bool referenced, bool referencing)
{
    auto diagram = std::make_shared<SchemaDiagram>();
    auto error = std::make_shared<QString>();
    m_worker->post(
        [diagram, error, tables, referenced, referencing](Session* session) {
            if (!session) {
                *error = OwnText("The diagram has no connection.", "关系图没有连接。");
                return;
            }
            try {
                *diagram = ReadSchemaDiagram(*session, TablesWithNeighbours(*session, tables, referenced, referencing));
            } catch (const AppError& e) {
                *error = e.message();
            }
        },
        [this, diagram, error] { emit diagramRead(*diagram, *error); });
}
