#include "workspace/EditorCompletion.h"

#include "completion/SqlCompletion.h"
#include "completion/SqlKeywords.h"
#include "db/OpenSession.h"
#include "db/Session.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QThreadPool>

namespace {
constexpr int kOrderCustom = 2;   // SC_ORDER_CUSTOM: the list is shown in the order given

bool OpensCompletion(int ch)
{
    return ch == '.' || ch == '_' || ch == '$' || ch > 127 || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')
           || (ch >= 'a' && ch <= 'z');
}
}   // namespace

EditorCompletion::EditorCompletion(QsciScintilla* editor, std::function<QString()> connectionString, QObject* parent)
    : QObject(parent), m_editor(editor), m_connectionString(std::move(connectionString))
{
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Space")), editor, nullptr, nullptr,
                                   Qt::WidgetWithChildrenShortcut);
    shortcut->setObjectName(QStringLiteral("CompleteShortcut"));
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
    const QString connection = m_connectionString ? m_connectionString() : QString();
    static const SchemaCatalog kEmpty;
    const SchemaCatalog* catalogue = &kEmpty;
    if (!connection.isEmpty()) {
        if (const auto found = m_catalogues.constFind(connection); found != m_catalogues.constEnd())
            catalogue = found->get();
        else
            load(connection);
    }
    const long position = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const QByteArray bytes = m_editor->text().toUtf8();
    const QString before = QString::fromUtf8(bytes.left(position));
    CompletionRequest request{before + QString::fromUtf8(bytes.mid(position)), before.size(), explicitRequest};
    const CompletionOffer offer =
        OfferCompletion(request, *catalogue, DialectKeywords(DialectOfConnectionString(connection)));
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
    m_editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, static_cast<unsigned long>(offer.typed.toUtf8().size()),
                            list.constData());
}

void EditorCompletion::refresh(const QString& connectionString)
{
    if (connectionString.isEmpty())
        return;
    load(connectionString);
}

void EditorCompletion::load(const QString& connectionString)
{
    if (m_loading.contains(connectionString))
        return;
    m_loading.insert(connectionString);
    QThreadPool::globalInstance()->start([guard = QPointer<EditorCompletion>(this), connectionString] {
        auto catalogue = std::make_shared<SchemaCatalog>();
        try {
            const std::unique_ptr<Session> session = OpenSession(connectionString);
            *catalogue = LoadSchemaCatalog(*session);
        } catch (const std::exception&) {
            // No names for this connection: key words are still offered.
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, connectionString, catalogue] {
            if (!guard)
                return;
            guard->m_loading.remove(connectionString);
            guard->m_catalogues.insert(connectionString, catalogue);
            emit guard->catalogueLoaded(connectionString);
        }, Qt::QueuedConnection);
    });
}
