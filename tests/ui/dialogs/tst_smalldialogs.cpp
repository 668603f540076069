// The text input, find and about dialogs and the folder picker's start folder.
#include "common/TestSupport.h"
#include "config/Settings.h"
#include "dialogs/AboutBox.h"
#include "dialogs/ConnectionStringBuilder.h"
#include "dialogs/FindDialog.h"
#include "dialogs/FolderPicker.h"
#include "dialogs/InputStringDialog.h"
#include "lang/LanguageText.h"
#include "main/MessageBoxPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Runs `step` on the modal dialog of type D once it is up.
template <class D, class Step>
void WhenDialogShown(Step step)
{
    // A zero-delay timer fires only once the event loop runs, which here is inside the modal
    // dialog's own loop, so it must be armed before the call that blocks. A failing QVERIFY
    // returns from the lambda only, and the test is still marked failed.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        step(dialog);
    });
}
}   // namespace

class TestSmallDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() { m_folder = std::make_unique<TempWorkFolder>(); }
    void cleanup() { m_folder.reset(); }
    void inputStringRefusesEmptyText();
    void inputStringCancel();
    void findDialogTakesTheLanguage();
    void aboutBox_data();
    void aboutBox();
    void folderPickerStart();
    void messageBoxesShowPlainText();
    void builderHidesThePassword();

private:
    std::unique_ptr<TempWorkFolder> m_folder;
};

void TestSmallDialogs::inputStringRefusesEmptyText()
{
    PromptRecorder prompts;
    bool stayedOpen = false;
    // The step clicks OK twice: first with no text, then with two blanks.
    WhenDialogShown<InputStringDialog>([&](InputStringDialog* d) {
        QCOMPARE(d->windowTitle(), QString("版本名称"));
        QCOMPARE(d->okButton->text(), QString("确定"));
        d->okButton->click();   // empty: refused
        // An empty text is refused with a warning, and the dialog stays open.
        stayedOpen = d->isVisible();
        d->textEdit->setText("  ");
        d->okButton->click();
    });
    // Two blanks count as text and are returned untrimmed.
    QCOMPARE(InputString("版本名称", QString()), QString("  "));   // blanks come back as typed
    QVERIFY(stayedOpen);
    QCOMPARE(prompts.texts(PromptKind::Warning), QStringList({"输入内容不能为空！"}));
}

void TestSmallDialogs::inputStringCancel()
{
    PromptRecorder prompts;
    WhenDialogShown<InputStringDialog>([](InputStringDialog* d) {
        // The start text is shown. Cancel returns an empty string even though the field was
        // edited, and no prompt appears.
        QCOMPARE(d->textEdit->text(), QString("start"));
        d->textEdit->clear();
        d->cancelButton->click();
    });
    QCOMPARE(InputString("x", "start"), QString());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestSmallDialogs::findDialogTakesTheLanguage()
{
    SetLanguage("English");
    FindDialog find;
    // The field list is filled before exec, because exec blocks until the timer step clicks OK.
    find.fieldCombo->addItems({"id", "name"});
    WhenDialogShown<FindDialog>([](FindDialog* d) {
        QCOMPARE(d->windowTitle(), QString("Find..."));
        QCOMPARE(d->textLabel->text(), QString("Find content"));
        QCOMPARE(d->cancelButton->text(), QString("Cancel"));
        d->okButton->click();   // an empty text is returned like any other
    });
    QCOMPARE(find.exec(), int(QDialog::Accepted));
    QCOMPARE(find.textEdit->text(), QString());
}

void TestSmallDialogs::aboutBox_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("deleteTable");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("former");
    QTest::addColumn<QString>("versionLine");
    // The "no table" row deletes the Chinese table file, and its expected strings show the
    // fallback captions.
    QTest::newRow("Chinese") << "Simplified Chinese" << false << "关于" << "软件名称：KestrineCS Beta1"
                             << "原软件名称：" << "配置文件版本:  V1.0";
    QTest::newRow("English") << "English" << false << "About" << "Software Name：Kestrine CS Beta1"
                             << "The name of the original software：" << "Configuration file version:  V1.0";
    QTest::newRow("no table") << "Simplified Chinese" << true << "关于" << "软件名称：  Kestrine CS1" << "原软件名称："
                              << ":  V1.0";
}

void TestSmallDialogs::aboutBox()
{
    QFETCH(QString, language);
    QFETCH(bool, deleteTable);
    SetLanguage(language);
    if (deleteTable) {
        QVERIFY(QFile::remove(m_folder->path("Chinese.ini")));
        // The cache is dropped so that AboutBox reads the tables again without the deleted file.
        InvalidateLanguageCache();
    }
    AboutBox about;
    QTEST(about.windowTitle(), "title");
    QTEST(about.productLabel->text(), "product");
    QTEST(about.versionLabel->text(), "former");
    QTEST(about.configVersionLabel->text(), "versionLine");
    // These labels are checked only with the English table present.
    if (language == u"English" && !deleteTable) {
        QCOMPARE(about.formerNameLabel->text(), QString("Kestrine SQL Studio"));
        QCOMPARE(about.commentsLabel->text(), QString("Qorvane Software"));
        QCOMPARE(about.okButton->text(), QString("OK"));
    }
}

void TestSmallDialogs::folderPickerStart()
{
    // An existing folder comes back as an absolute path. A missing path, a file, or an empty
    // string give an empty string.
    QCOMPARE(FolderPickerStart(m_folder->dataHome()), QDir(m_folder->dataHome()).absolutePath());
    QCOMPARE(FolderPickerStart(m_folder->dataHome() + "/no/such/folder"), QString());
    QCOMPARE(FolderPickerStart(m_folder->path("option.xml")), QString());   // a file is no folder
    QCOMPARE(FolderPickerStart(QString()), QString());
}

void TestSmallDialogs::messageBoxesShowPlainText()
{
    // A driver's message holding markup keeps every word and character.
    const QString text = "ERROR: syntax error at or near \"<b>\"\r\rvalue <x> & <i>y</i>";
    const auto box = MakePromptBox({PromptKind::Warning, PromptCaption(PromptKind::Warning), text});
    // Plain text format makes the markup in driver messages show literally, and each "\r" becomes
    // "\n".
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QString("ERROR: syntax error at or near \"<b>\"\n\nvalue <x> & <i>y</i>"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
}

void TestSmallDialogs::builderHidesThePassword()
{
    // The password field is masked, and the raw text leaves the password out, while
    // connectionString still holds it.
    ConnectionStringBuilder builder("Driver={PostgreSQL Unicode};Server=h;UID=u;PWD=s3cret;");
    QCOMPARE(builder.PasswordEdit->echoMode(), QLineEdit::Password);
    QVERIFY(!builder.RawEdit->toPlainText().contains("s3cret"));
    QVERIFY(builder.connectionString().contains("PWD=s3cret"));
    // Editing the user rebuilds the raw text, and the password stays hidden there but kept in the
    // result.
    builder.UserEdit->setText("v");   // rebuilding keeps the password in the string, hidden
    QVERIFY(!builder.RawEdit->toPlainText().contains("s3cret"));
    QVERIFY(builder.connectionString().contains("s3cret"));
    // Showing the password unmasks the field and puts the password into the raw text.
    builder.ShowPassword->setChecked(true);
    QCOMPARE(builder.PasswordEdit->echoMode(), QLineEdit::Normal);
    QVERIFY(builder.RawEdit->toPlainText().contains("s3cret"));
    // A hand-typed raw string is returned verbatim.
    builder.RawEdit->setPlainText("Driver=SQLite3;Database=/tmp/x.db;");   // typed by hand
    QCOMPARE(builder.connectionString(), QString("Driver=SQLite3;Database=/tmp/x.db;"));
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestSmallDialogs)
#include "tst_smalldialogs.moc"
