#pragma once
// What the import dialog asks for, done off the interface thread: the file is read on a worker
// of its own (a preview of its first records at once, then every record for the column types),
// and the import runs on a session of its own on the connection, so that result windows and the
// explorer stay usable. Results come back as signals on the owner's thread.
#include "db/CatalogTypes.h"
#include "db/ConnectionProfile.h"
#include "import/FileImport.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

class QTimer;
class SessionWorker;

class ImportController : public QObject {
    Q_OBJECT
public:
    explicit ImportController(QObject* parent = nullptr);
    ~ImportController() override;

    // Reads the file again with these options (giving up a reading under way): filePreviewed
    // or fileFailed, then typesGuessed after guessProgress.
    void readFile(const QString& path, const SourceOptions& options, bool header, const GuessOptions& guess);
    // Opens the import's session: connected, with the connection's tables.
    void openConnection(const ConnectionProfile& profile);
    // The table's fields, its row count and whether it keeps transactions: tableDescribed.
    void describeTable(const SchemaObject& table);
    // Runs the import on the session: progressed now and then, then finished.
    void start(const ImportRequest& request);
    // Gives the import (or the reading of the file) up.
    void cancel();
    [[nodiscard]] bool importing() const { return m_importing; }
    [[nodiscard]] bool hasSession() const;
    [[nodiscard]] DatabaseKind databaseKind() const { return m_kind; }
    [[nodiscard]] QString identifierQuote() const { return m_quote; }
    [[nodiscard]] bool readOnly() const { return m_readOnly; }

signals:
    void filePreviewed(const FilePreview& preview);
    void fileFailed(const QString& error);
    void guessProgress(qint64 done, qint64 total);
    void typesGuessed(const std::vector<ColumnGuess>& guesses);
    void connected(const QString& error, const QList<SchemaObject>& tables);
    // `engine`: the storage engine when the table keeps no transactions (MyISAM, Aria), else empty.
    void tableDescribed(const QList<ColumnDefinition>& fields, qint64 rows, const QString& engine, const QString& error);
    void progressed(const ImportProgress& progress);
    void finished(const ImportOutcome& outcome);

private:
    struct ProgressBoard {
        std::atomic<qint64> guessDone{0}, guessTotal{0};
        std::atomic<bool> guessMoved{false};
        std::atomic<qint64> rows{0}, done{0}, total{0};
        std::atomic<bool> moved{false};
    };
    SessionWorker* m_files;
    SessionWorker* m_database;
    std::shared_ptr<std::atomic<bool>> m_readStop;
    std::shared_ptr<std::atomic<bool>> m_importStop;
    std::shared_ptr<ProgressBoard> m_board;
    QTimer* m_poll;
    bool m_importing = false;
    DatabaseKind m_kind = DatabaseKind::Other;
    QString m_quote = QStringLiteral("\"");
    bool m_readOnly = false;
};
