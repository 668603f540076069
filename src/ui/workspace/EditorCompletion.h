#pragma once
// Completion in the SQL editor: offered after two characters of a word, after "name.", and on
// Ctrl+Space. Key words follow the dialect of the connection the statement will run on; table,
// view and column names come from that connection's catalogue, loaded on a session worker of
// its own the first time they are needed and again whenever the explorer lists the
// connection's objects.
// Until a catalogue has arrived, key words alone are offered.
#include "completion/SchemaCatalog.h"
#include "db/ConnectionProfile.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class QsciScintilla;

class EditorCompletion : public QObject {
    Q_OBJECT
public:
    EditorCompletion(QsciScintilla* editor, std::function<ConnectionProfile()> profile, QObject* parent);

    // Shows what fits at the cursor (nothing when nothing fits).
    void complete(bool explicitRequest);
    // Loads the connection's names again.
    void refresh(const ConnectionProfile& profile);
    [[nodiscard]] bool listShown() const;
    [[nodiscard]] bool loading() const { return !m_loading.isEmpty(); }

signals:
    void catalogueLoaded(const QString& connectionString);

private:
    void load(const ConnectionProfile& profile);

    QsciScintilla* m_editor;
    std::function<ConnectionProfile()> m_profile;
    QHash<QString, std::shared_ptr<const SchemaCatalog>> m_catalogues;
    QSet<QString> m_loading;
};
