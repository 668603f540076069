// The options dialog: maintaining versions and templates of the catalogue.
#include "common/TestSupport.h"
#include "config/ConnectionSettings.h"
#include "config/Settings.h"
#include "dialogs/ProtectedKindsPage.h"
#include "guard/StatementClassifier.h"
#include "config/TemplateCatalogue.h"
#include "dialogs/OptionsDialog.h"
#include "lang/LanguageText.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {
// Collect item texts in display order, so whole lists compare in one QCOMPARE.
QStringList Items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

QStringList Items(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}
}   // namespace

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typeTreeAndBlankPage();
    void addVersion();
    void addSaveAndReadTemplate();
    void deleteWithConfirmation_data();
    void deleteWithConfirmation();
    void deleteOnlyVersion();
    void pageCaptionFallsBack();
    void protectedKindsAreChosenHere();

private:
    // Selects a top-level type by exact caption and calls typeClicked directly, as a click would.
    void chooseType(const QString& type);
    std::unique_ptr<TempWorkFolder> m_folder;
    std::unique_ptr<PromptRecorder> m_prompts;
    std::unique_ptr<OptionsDialog> m_dialog;
    // Consumed front to back by askName, one answer per name prompt.
    QStringList m_names;   // answers to the name prompts
};

void TestOptions::init()
{
    m_folder = std::make_unique<TempWorkFolder>();
    m_prompts = std::make_unique<PromptRecorder>();
    m_dialog = std::make_unique<OptionsDialog>();
    // An empty queue returns an empty string, which the dialog receives as Cancel in the input
    // dialog.
    m_dialog->askName = [this](const QString&) { return m_names.isEmpty() ? QString() : m_names.takeFirst(); };
    m_dialog->show();
}

// Destroys the objects in reverse order of creation, so the dialog goes before the recorder and
// the folder.
void TestOptions::cleanup()
{
    m_dialog.reset();
    m_prompts.reset();
    m_folder.reset();
}

void TestOptions::chooseType(const QString& type)
{
    const QList<QTreeWidgetItem*> found = m_dialog->typeTree->findItems(type, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    m_dialog->typeTree->setCurrentItem(found.front());
    m_dialog->typeClicked();
}

void TestOptions::typeTreeAndBlankPage()
{
    QTreeWidget* tree = m_dialog->typeTree;
    // Eleven top-level types, none captioned "Custom Connect". The item at index 10 carries 11 as
    // its UserRole data, so that data is not the row index.
    QCOMPARE(tree->topLevelItemCount(), 11);
    QVERIFY(tree->findItems("Custom Connect", Qt::MatchExactly).isEmpty());
    QCOMPARE(tree->topLevelItem(10)->data(0, Qt::UserRole).toInt(), 11);
    // Before any type is chosen the stack shows page 0. Choosing one moves it to page 1.
    QCOMPARE(m_dialog->pages->currentIndex(), 0);
    chooseType("MySQL");
    QCOMPARE(m_dialog->pages->currentIndex(), 1);
    QCOMPARE(m_dialog->templateGroup->title(), QString("MySQL"));
    QCOMPARE(m_dialog->versionCombo->currentText(), QString("Standard"));
    QCOMPARE(Items(m_dialog->templateList), QStringList({"OLE DB Provider", "OLE2"}));
    // Templates are listed but none is selected, so the data-type tree and the value table start
    // empty.
    QVERIFY(!m_dialog->templateList->currentItem() || !m_dialog->templateList->currentItem()->isSelected());
    QCOMPARE(m_dialog->dataTypeTree->topLevelItemCount(), 0);
    QCOMPARE(m_dialog->dataTypeValues->rowCount(), 0);
    QCOMPARE(m_dialog->dataTypeValues->columnWidth(0), 150);
}

void TestOptions::addVersion()
{
    chooseType("MySQL");
    // The name differs from "Standard" only in case, yet it is refused with a warning and the
    // stored list is unchanged.
    m_names = {"standard"};   // differs only in letter case
    m_dialog->addVersionButton->click();
    QCOMPARE(m_prompts->texts(PromptKind::Warning), QStringList({"版本已经存在！"}));
    QCOMPARE(ListVersions("MySQL"), QStringList({"Standard"}));

    m_names = {"8.0"};
    m_dialog->addVersionButton->click();
    // A new version is appended after the existing ones, and the combo stays on the first entry.
    QCOMPARE(ListVersions("MySQL"), QStringList({"Standard", "8.0"}));
    QCOMPARE(Items(m_dialog->versionCombo), QStringList({"Standard", "8.0"}));
    QCOMPARE(m_dialog->versionCombo->currentIndex(), 0);

    m_names = {};   // Cancel in the input dialog
    m_dialog->addVersionButton->click();
    QCOMPARE(ListVersions("MySQL").size(), 2);
    // Closing with Cancel keeps what the buttons wrote.
    m_dialog->cancelButton->click();
    QCOMPARE(ListVersions("MySQL").size(), 2);
}

void TestOptions::addSaveAndReadTemplate()
{
    chooseType("MySQL");
    // With no template selected, saving writes nothing.
    m_dialog->saveTemplateButton->click();   // nothing selected: nothing saved
    // "ole2" matches "OLE2" regardless of case and is refused.
    m_names = {"ole2"};
    m_dialog->addTemplateButton->click();
    QCOMPARE(m_prompts->texts(PromptKind::Warning), QStringList({"模板已经存在！"}));
    m_names = {"ODBC"};
    m_dialog->addTemplateButton->click();
    QCOMPARE(Items(m_dialog->templateList), QStringList({"OLE DB Provider", "OLE2", "ODBC"}));
    QCOMPARE(m_dialog->templateText->toPlainText(), QString());

    m_dialog->templateList->setCurrentRow(2);
    m_dialog->templateClicked();
    QCOMPARE(m_dialog->templateText->toPlainText(), QString());
    m_dialog->templateText->setPlainText("Driver={MariaDB Unicode};\nServer=$Addr;");
    m_dialog->saveTemplateButton->click();
    // The text is stored with "\r\n" line ends, and the editor shows it with "\n" again after
    // switching away and back.
    QCOMPARE(GetTemplateText("MySQL", "Standard", "ODBC"), QString("Driver={MariaDB Unicode};\r\nServer=$Addr;"));
    m_dialog->templateList->setCurrentRow(0);
    m_dialog->templateClicked();
    m_dialog->templateList->setCurrentRow(2);
    m_dialog->templateClicked();
    QCOMPARE(m_dialog->templateText->toPlainText(), QString("Driver={MariaDB Unicode};\nServer=$Addr;"));
}

void TestOptions::deleteWithConfirmation_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestOptions::deleteWithConfirmation()
{
    QFETCH(bool, confirm);
    chooseType("MySQL");
    m_dialog->templateList->setCurrentRow(1);
    // Deleting a template and then its version asks two confirmations, and both get the same
    // answer.
    m_prompts->answers = {confirm, confirm};
    m_dialog->deleteTemplateButton->click();
    QCOMPARE(ListTemplates("MySQL", "Standard"),
             confirm ? QStringList({"OLE DB Provider"}) : QStringList({"OLE DB Provider", "OLE2"}));
    // Deleting the only version also removes its templates, so with OK the version list is empty.
    m_dialog->deleteVersionButton->click();
    QCOMPARE(ListVersions("MySQL").isEmpty(), confirm);
    // Both confirmations appear whatever the answer.
    QCOMPARE(m_prompts->texts(PromptKind::Confirm),
             QStringList({"这将删除当前模板，是否确认？\r\r同时也会造成使用此模板的数据库连接失效！",
                          "这将一同删除下面的模板，是否确认？\r\r同时也会造成使用此模板的数据库连接失效！"}));
}

void TestOptions::deleteOnlyVersion()
{
    chooseType("MySQL");
    // One answer is enough, because only the first click asks.
    m_prompts->answers = {true};
    m_dialog->deleteVersionButton->click();
    QCOMPARE(m_dialog->versionCombo->count(), 0);
    QCOMPARE(m_dialog->templateList->count(), 0);
    m_dialog->deleteVersionButton->click();   // an empty list: nothing asked
    m_dialog->addTemplateButton->click();
    // Neither the second delete with no version left nor adding a template asks for confirmation.
    QCOMPARE(m_prompts->texts(PromptKind::Confirm).size(), 1);
}

void TestOptions::pageCaptionFallsBack()
{
    QCOMPARE(m_dialog->tabs->tabText(0), QString("连接模板"));
    QFile file(m_folder->path("Chinese.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray table = file.readAll();
    file.close();
    // Cuts from the line break before the entry starting "1001" up to the next line break,
    // removing that one line while the lines on either side keep their "\r\n".
    const qsizetype at = table.indexOf("\r\n1001");
    table.remove(at, table.indexOf("\r\n", at + 2) - at);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(table);
    file.close();
    // The cached table is dropped so that the new dialog reads the trimmed file, and its first tab
    // shows the fallback caption.
    InvalidateLanguageCache();
    OptionsDialog again;
    QCOMPARE(again.tabs->tabText(0), QString("数据库连接模板"));
    QCOMPARE(again.windowTitle(), QString("选项"));
}

// The kinds a protected connection asks about: every kind at first; one unchecked is stored at
// once, no longer asked about, and shown unchecked next time.
void TestOptions::protectedKindsAreChosenHere()
{
    QListWidget* kinds = m_dialog->protectedKindsPage->kindList;
    QCOMPARE(m_dialog->tabs->tabText(2), QString("受保护的连接"));
    QCOMPARE(Items(kinds), QStringList({"不带 WHERE 的 UPDATE", "不带 WHERE 的 DELETE", "DROP", "TRUNCATE", "ALTER",
                                        "无法从文本看出作用的代码（DO、CALL、EXECUTE）"}));
    for (int i = 0; i < kinds->count(); ++i)
        QCOMPARE(kinds->item(i)->checkState(), Qt::Checked);
    // With every kind checked, a DROP on a protected connection yields a question.
    QVERIFY(!ProtectionQuestion("shop", "DROP TABLE t", ProtectedStatementKinds(), SqlDialect::Generic).isEmpty());
    // Unchecking stores the choice immediately, with no OK. The stored kinds are lower case and
    // five of the six remain.
    kinds->item(2)->setCheckState(Qt::Unchecked);
    QVERIFY(!ProtectedStatementKinds().contains("drop"));
    QCOMPARE(ProtectedStatementKinds().size(), 5);
    QVERIFY(ProtectionQuestion("shop", "DROP TABLE t", ProtectedStatementKinds(), SqlDialect::Generic).isEmpty());
    // DELETE without WHERE is still asked about after DROP is unchecked.
    QVERIFY(!ProtectionQuestion("shop", "DELETE FROM t", ProtectedStatementKinds(), SqlDialect::Generic).isEmpty());
    // A new dialog reads the stored choice, so only the unchecked row differs.
    OptionsDialog again;
    QCOMPARE(again.protectedKindsPage->kindList->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(again.protectedKindsPage->kindList->item(0)->checkState(), Qt::Checked);
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestOptions)
#include "tst_options.moc"
