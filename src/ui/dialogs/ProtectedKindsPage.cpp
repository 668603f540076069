/*
 * Shows one checkable item per protected statement kind, ticked from the stored choice, and stores
 * the ticked keys again whenever a check changes. m_filling is raised while fill and retranslate
 * change items, so those changes are not written back as if the user had made them.
 */
#include "dialogs/ProtectedKindsPage.h"

#include "config/ConnectionSettings.h"
#include "guard/StatementClassifier.h"
#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

ProtectedKindsPage::ProtectedKindsPage(QWidget* parent)
    : QWidget(parent), kindList(new QListWidget(this)), note(new QLabel(this))
{
    setObjectName(QStringLiteral("ProtectedKindsPage"));
    kindList->setObjectName(QStringLiteral("ProtectedKindsList"));
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(kindList, 1);
    fill();
    retranslate();
    // itemChanged also fires on setText and setCheckState; the flag check keeps fill and
    // retranslate from storing anything.
    connect(kindList, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            RunGuarded([this] { store(); });
    });
}

void ProtectedKindsPage::fill()
{
    m_filling = true;
    const QStringList chosen = ProtectedStatementKinds();
    kindList->clear();
    for (const ProtectedKind kind : kProtectedKinds) {
        auto* item = new QListWidgetItem(ProtectedKindText(kind), kindList);
        // The item keeps the kind's key, which is what gets stored and what retranslate maps back
        // to the kind.
        item->setData(Qt::UserRole, ProtectedKindKey(kind));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(ProtectedKindKey(kind)) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void ProtectedKindsPage::store()
{
    QStringList kinds;
    for (int i = 0; i < kindList->count(); ++i)
        if (kindList->item(i)->checkState() == Qt::Checked)
            kinds << kindList->item(i)->data(Qt::UserRole).toString();
    // Stores the whole ticked set each time, in list order; with nothing ticked, an empty list is
    // stored.
    StoreProtectedStatementKinds(kinds);
}

void ProtectedKindsPage::retranslate()
{
    note->setText(OwnText("Before a script runs on a protected connection, the statements of the kinds checked here "
                          "are listed in one question; declining runs none of the script.",
                          "在受保护的连接上执行脚本之前，下面选中类型的语句会在一个问题中列出；选择不执行则脚本中的语句都不执行。"));
    // Renaming items triggers itemChanged, so the flag is raised here too.
    m_filling = true;
    for (int i = 0; i < kindList->count(); ++i)
        kindList->item(i)->setText(
            ProtectedKindText(ProtectedKindFromKey(kindList->item(i)->data(Qt::UserRole).toString())));
    m_filling = false;
}
