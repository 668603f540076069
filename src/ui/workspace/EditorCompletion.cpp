/*
 * Offers SQL completion in a QScintilla editor: Ctrl+Space, a typed word character or a dot calls
 * complete, which builds a request from the editor text and cursor and shows the entries in
 * Scintilla's own list. Names come from a per-connection catalogue cached in m_catalogues. The
 * first request for a connection uses an empty catalogue and starts load, which fills the cache
 * and emits catalogueLoaded when the worker finishes. m_loading keeps one load per connection
 * string at a time.
 */
#include "workspace/EditorCompletion.h"

#include "completion/SqlCompletion.h"
#include "completion/SqlKeywords.h"
#include "db/Session.h"
#include "execution/SessionWorker.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QPointer>
#include <QShortcut>

namespace {
constexpr int kOrderCustom = 2;   // SC_ORDER_CUSTOM: the list is shown in the order given

// True for ASCII letters and digits, underscore, dollar, a dot, and any code above 127.
bool OpensCompletion(int ch)
{
    return ch == '.' || ch == '_' || ch == '$' || ch > 127 || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')
           || (ch >= 'a' && ch <= 'z');
}
}   // namespace

EditorCompletion::EditorCompletion(QsciScintilla* editor, std::function<ConnectionProfile()> profile, QObject* parent)
    : QObject(parent), m_editor(editor), m_profile(std::move(profile))
{
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Space")), editor, nullptr, nullptr,
                                   Qt::WidgetWithChildrenShortcut);
    shortcut->setObjectName(QStringLiteral("CompleteShortcut"));
    // Ctrl+Space passes true, so the request is marked explicit; typing passes false.
    connect(shortcut, &QShortcut::activated, this, [this] { complete(true); });
    connect(editor, &QsciScintilla::SCN_CHARADDED, this, [this](int ch) {
        if (!OpensCompletion(ch) || m_editor->isReadOnly())
            return;
        // An open list filters itself as the word grows; a dot starts a new one.
        if (ch != '.' && listShown())
            return;
        complete(false);
    });
}

bool EditorCompletion::listShown() const
{
    return m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE) != 0;
}

void EditorCompletion::complete(bool explicitRequest)
{
    // With no profile function the default profile is used, and its empty connection string leaves
    // key words only.
    const ConnectionProfile profile = m_profile ? m_profile() : ConnectionProfile();
    const QString& connection = profile.connectionString;
    static const SchemaCatalog kEmpty;
    const SchemaCatalog* catalogue = &kEmpty;
    if (!connection.isEmpty()) {
        // A cached catalogue is used at once. A missing one starts a load, and this request goes
        // on with the empty catalogue.
        if (const auto found = m_catalogues.constFind(connection); found != m_catalogues.constEnd())
            catalogue = found->get();
        else
            load(profile);
    }
    // Scintilla positions count UTF-8 bytes, so the cursor becomes a QString offset by decoding
    // the bytes before it. In "é.x" with the cursor after the dot, the byte position is 3 and
    // before.size() is 2.
    const long position = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const QByteArray bytes = m_editor->text().toUtf8();
    const QString before = QString::fromUtf8(bytes.left(position));
    CompletionRequest request{before + QString::fromUtf8(bytes.mid(position)), before.size(), explicitRequest,
                              profile.dialect()};
    const CompletionOffer offer = OfferCompletion(request, *catalogue, DialectKeywords(profile.dialect()));
    if (offer.entries.isEmpty()) {
        if (listShown())
            m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
        return;
    }
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, '\n');
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1);
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, kOrderCustom);
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 12);
    const QByteArray list = offer.entries.join(u'\n').toUtf8();
    // The length argument is how many bytes before the cursor the list replaces, so the typed
    // prefix is measured in UTF-8 bytes too.
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, static_cast<unsigned long>(offer.typed.toUtf8().size()),
                            list.constData());
}

void EditorCompletion::refresh(const ConnectionProfile& profile)
{
    if (profile.connectionString.isEmpty())
        return;
    load(profile);
}

void EditorCompletion::load(const ConnectionProfile& profile)
{
    const QString connectionString = profile.connectionString;
    if (m_loading.contains(connectionString))
        return;
    m_loading.insert(connectionString);
    // A session of its own, opened with the connection's own settings, closed once the names
    // are read.
    auto* worker = new SessionWorker(this);
    auto catalogue = std::make_shared<SchemaCatalog>();
    worker->loginAndRun(
        profile,
        [catalogue](Session* session) {
            if (session)
                *catalogue = LoadSchemaCatalog(*session);
        },
        [this, worker, connectionString, catalogue](const QString&) {
            // A failure leaves no names for this connection: key words are still offered.
            worker->deleteLater();
            m_loading.remove(connectionString);
            // The catalogue is stored even when the session failed and left it empty, so complete
            // starts no further load. Only refresh replaces it.
            m_catalogues.insert(connectionString, catalogue);
            emit catalogueLoaded(connectionString);
        });
}
