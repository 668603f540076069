/*
 * Runs the import dialog's work on two SessionWorkers, one for reading the file and one for the
 * database, and turns their results into signals. Each request posts a job and a completion, and
 * results pass between them through shared_ptrs both capture. Running jobs report progress only
 * onto the shared ProgressBoard. A 100 ms timer on this object's thread reads that board and emits
 * guessProgress and progressed. describeTable and start need the session that openConnection logs
 * in; without it their jobs see a null Session.
 */
#include "import/ImportController.h"

#include "base/AppError.h"
#include "db/SchemaListing.h"
#include "db/Session.h"
#include "dataset/Dataset.h"
#include "db/SessionQuery.h"
#include "execution/SessionWorker.h"
#include "lang/LanguageText.h"

#include <QTimer>

ImportController::ImportController(QObject* parent)
    : QObject(parent), m_files(new SessionWorker(this)), m_database(new SessionWorker(this)),
      m_readStop(std::make_shared<std::atomic<bool>>(false)), m_importStop(std::make_shared<std::atomic<bool>>(false)),
      m_board(std::make_shared<ProgressBoard>()), m_poll(new QTimer(this))
{
    // The workers write how far they are on a board this thread reads a few times a second: no
    // worker ever holds a pointer to this object, which may be gone before they end.
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, [this] {
        // exchange(false) reads and clears the flag in one step. Each tick therefore emits at most
        // one signal of each kind, with the numbers the board holds at that moment, and updates
        // between ticks are merged.
        if (m_board->guessMoved.exchange(false))
            emit guessProgress(m_board->guessDone, m_board->guessTotal);
        if (m_board->moved.exchange(false))
            emit progressed(ImportProgress{m_board->rows, m_board->done, m_board->total});
    });
    m_poll->start();
}

// Setting the flags that running jobs hold tells a file reading and an import to give up. The
// flags are shared, so jobs still see them after this object is gone.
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
    // A fresh flag for this reading. Jobs from an earlier call keep the old flag, now true, so
    // their completions emit nothing and only the newest reading reports.
    m_readStop = std::make_shared<std::atomic<bool>>(false);
    auto preview = std::make_shared<FilePreview>();
    auto error = std::make_shared<QString>();
    // The preview job keeps a failure as text in `error`, for its completion and for the guessing
    // job below.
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
    // The guessing job reads every record and puts its progress on the board for the timer. It
    // does nothing when the reading was given up or the preview recorded an error.
    m_files->post(
        [=, stop = m_readStop, board = m_board](Session*) {
            if (*stop || !error->isEmpty())
                return;
            try {
                *guesses = GuessFileColumns(path, options, header, guess, *stop, [&](qint64 done, qint64 total) {
                    board->guessDone = done;
                    board->guessTotal = total;
                    board->guessMoved = true;
                });
            } catch (const AppError&) {
                *failed = true;   // the preview has said what is wrong with the file, or it was given up
            }
        },
        [this, guesses, failed, error, stop = m_readStop] {
            // typesGuessed comes only for a reading that was not given up and whose preview and
            // guessing both succeeded.
            if (!*stop && !*failed && error->isEmpty())
                emit typesGuessed(*guesses);
        });
}

void ImportController::openConnection(const ConnectionProfile& profile)
{
    auto tables = std::make_shared<QList<SchemaObject>>();
    m_database->login(profile, [this, tables](const QString& error) {
        // A login error is reported at once with no tables; the database's facts are fetched only
        // after a successful login.
        if (!error.isEmpty()) {
            emit connected(error, {});
            return;
        }
        struct Found {
            DatabaseKind kind = DatabaseKind::Other;
            QString quote;
            bool readOnly = false;
            QString error;
        };
        auto found = std::make_shared<Found>();
        m_database->post(
            [tables, found](Session* session) {
                // With no session, Found keeps its defaults. The completion then stores kind
                // Other, an empty quote and not read-only, and connected reports no error and no
                // tables.
                if (!session)
                    return;
                found->kind = session->databaseKind();
                found->quote = session->identifierQuote();
                found->readOnly = session->isReadOnly();
                try {
                    for (const ObjectItem& item : ListObjectsOn(*session, ObjectKindTable, nullptr))
                        tables->append(item.object);
                } catch (const AppError& e) {
                    found->error = e.message();
                }
            },
            [this, tables, found] {
                // The members are set before connected is emitted, so its receivers already see
                // databaseKind, identifierQuote and readOnly for this connection.
                m_kind = found->kind;
                m_quote = found->quote;
                m_readOnly = found->readOnly;
                emit connected(found->error, *tables);
            });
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
                // rows stays 0 when the count query fails or returns no record; the first cell is
                // read as text and converted.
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
    // Each import gets its own stop flag, which cancel sets. The progress callback writes only to
    // the board, never to this object.
    m_importStop = std::make_shared<std::atomic<bool>>(false);
    m_importing = true;
    auto outcome = std::make_shared<ImportOutcome>();
    m_database->post(
        [request, outcome, stop = m_importStop, board = m_board](Session* session) {
            if (!session) {
                outcome->error = OwnText("The connection is not open.", "连接未打开。");
                return;
            }
            *outcome = ImportFile(*session, request, [board](const ImportProgress& p) {
                board->rows = p.rows;
                board->done = p.done;
                board->total = p.total;
                board->moved = true;
            }, *stop);
        },
        [this, outcome] {
            m_importing = false;
            // Clearing the flag keeps the timer from emitting a leftover progressed after finished
            // has been emitted.
            m_board->moved = false;
            emit finished(*outcome);
        });
}

// Sets both current flags, so the import and any file reading under way give up, and readFile's
// completions emit nothing.
void ImportController::cancel()
{
    *m_importStop = true;
    *m_readStop = true;
}
