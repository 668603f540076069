#include "diagram/DiagramController.h"

#include "base/AppError.h"
#include "execution/SessionWorker.h"

#include <memory>

DiagramController::DiagramController(QObject* parent) : QObject(parent), m_worker(new SessionWorker(this)) {}

void DiagramController::read(const QString& connectionString, SessionOptions options, const QList<SchemaObject>& tables)
{
    m_worker->login(connectionString, options, [this, tables](const QString& loginError) {
        if (!loginError.isEmpty()) {
            emit diagramRead(SchemaDiagram(), loginError);
            return;
        }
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
