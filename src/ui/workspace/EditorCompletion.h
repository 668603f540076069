#pragma once
// Completion in the SQL editor: offered after two characters of a word, after "name.", and on
// Ctrl+Space. Key words follow the dialect of the connection the statement will run on; table,
// view and column names come from that connection's catalogue, loaded on a pool thread the
// first time they are needed and again whenever the explorer lists the connection's objects.
// Until a catalogue has arrived, key words alone are offered.
#include "completion/SchemaCatalog.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class QsciScintilla;

class EditorCompletion : public QObject {
    Q_OBJECT
public:
    EditorCompletion(QsciScintilla* editor, std::function<QString()> connectionString, QObject* parent);

    // Shows what fits at the cursor (nothing when nothing fits).
    void complete(bool explicitRequest);
    // Loads the connection's names again.
    void refresh(const QString& connectionString);
    [[nodiscard]] bool listShown() const;
    [[nodiscard]] bool loading() const { return !m_loading.isEmpty(); }

signals:
    void catalogueLoaded(const QString& connectionString);

private:
    void load(const QString& connectionString);

    QsciScintilla* m_editor;
    std::function<QString()> m_connectionString;
    QHash<QString, std::shared_ptr<const SchemaCatalog>> m_catalogues;
    QSet<QString> m_loading;
};
