#include "import/ImportController.h"

#include "base/AppError.h"
#include "db/SchemaListing.h"
#include "db/Session.h"
#include "dataset/Dataset.h"
#include "db/SessionQuery.h"
#include "execution/SessionWorker.h"
#include "lang/LanguageText.h"

#include <QPointer>

ImportController::ImportController(QObject* parent)
    : QObject(parent), m_files(new SessionWorker(this)), m_database(new SessionWorker(this)),
      m_readStop(std::make_shared<std::atomic<bool>>(false)), m_importStop(std::make_shared<std::atomic<bool>>(false))
{
}

ImportController::~ImportController()
{
    *m_readStop = true;
    *m_importStop = true;
}

bool ImportController::hasSession() const
{
    return m_database->hasSession();
}

void ImportController::readFile(const QString& path, const SourceOptions& options, bool header, const GuessOptions& guess)
{
    *m_readStop = true;   // the reading under way, if any, gives up
    m_readStop = std::make_shared<std::atomic<bool>>(false);
    auto preview = std::make_shared<FilePreview>();
    auto error = std::make_shared<QString>();
    m_files->post(
        [=](Session*) {
            try {
                *preview = PreviewFile(path, options, header);
            } catch (const AppError& e) {
                *error = e.message();
            }
        },
        [this, preview, error, stop = m_readStop] {
            if (*stop)
                return;
            if (!error->isEmpty())
                emit fileFailed(*error);
            else
                emit filePreviewed(*preview);
        });
    auto guesses = std::make_shared<std::vector<ColumnGuess>>();
    auto failed = std::make_shared<bool>(false);
    m_files->post(
        [=, stop = m_readStop, self = QPointer<ImportController>(this)](Session*) {
            if (*stop || !error->isEmpty())
                return;
            try {
                *guesses = GuessFileColumns(path, options, header, guess, *stop, [&](qint64 done, qint64 total) {
                    if (!*stop && self)
                        QMetaObject::invokeMethod(self, [self, done, total] {
                            if (self)
                                emit self->guessProgress(done, total);
                        }, Qt::QueuedConnection);
                });
            } catch (const AppError&) {
                *failed = true;   // the preview has said what is wrong with the file, or it was given up
            }
        },
        [this, guesses, failed, error, stop = m_readStop] {
            if (!*stop && !*failed && error->isEmpty())
                emit typesGuessed(*guesses);
        });
}

void ImportController::openConnection(const QString& connectionString, SessionOptions options)
{
    auto tables = std::make_shared<QList<SchemaObject>>();
    m_database->login(connectionString, options, [this, tables](const QString& error) {
        if (!error.isEmpty()) {
            emit connected(error, {});
            return;
        }
        auto listError = std::make_shared<QString>();
        m_database->post(
            [this, tables, listError](Session* session) {
                m_kind = session->databaseKind();
                m_quote = session->identifierQuote();
                m_readOnly = session->isReadOnly();
                try {
                    for (const ObjectItem& item : ListObjectsOn(*session, ObjectKindTable, nullptr))
                        tables->append(item.object);
                } catch (const AppError& e) {
                    *listError = e.message();
                }
            },
            [this, tables, listError] { emit connected(*listError, *tables); });
    });
}

void ImportController::describeTable(const SchemaObject& table)
{
    struct Described {
        QList<ColumnDefinition> fields;
        qint64 rows = 0;
        QString engine, error;
    };
    auto d = std::make_shared<Described>();
    m_database->post(
        [d, table](Session* session) {
            if (!session)
                return;
            try {
                d->fields = session->columns(table);
                Dataset count;
                if (FillDataset(count, *session, QStringLiteral("SELECT COUNT(*) FROM ") + table.quotedName)
                    && count.recordCount() > 0)
                    d->rows = count.displayText(0, 0).toLongLong();
                d->engine = NonTransactionalEngine(*session, table);
            } catch (const AppError& e) {
                d->error = e.message();
            }
        },
        [this, d] { emit tableDescribed(d->fields, d->rows, d->engine, d->error); });
}

void ImportController::start(const ImportRequest& request)
{
    m_importStop = std::make_shared<std::atomic<bool>>(false);
    m_importing = true;
    auto outcome = std::make_shared<ImportOutcome>();
    m_database->post(
        [request, outcome, stop = m_importStop, self = QPointer<ImportController>(this)](Session* session) {
            if (!session) {
                outcome->error = OwnText("The connection is not open.", "连接未打开。");
                return;
            }
            *outcome = ImportFile(*session, request, [self](const ImportProgress& p) {
                if (self)
                    QMetaObject::invokeMethod(self, [self, p] {
                        if (self)
                            emit self->progressed(p);
                    }, Qt::QueuedConnection);
            }, *stop);
        },
        [this, outcome] {
            m_importing = false;
            emit finished(*outcome);
        });
}

void ImportController::cancel()
{
    *m_importStop = true;
    *m_readStop = true;
}
