// One language everywhere: after a switch, no visible widget, command or status panel shows a
// text of the other language, apart from the allow-list below; Qt's own texts follow too.
#include "common/ShopWindow.h"
#include "common/MainCommands.h"
#include "main/MainPanels.h"
#include "common/MainStatusBar.h"
#include "main/MainWindow.h"
#include "workspace/ResultWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {
struct Seen {
    QString where;
    QString text;
};

void Collect(QList<Seen>& out, const QString& where, const QString& text)
{
    QString plain = text;
    plain.remove(u'&');
    if (!plain.trimmed().isEmpty())
        out.append({where, plain});
}

QString Name(const QObject* o)
{
    return QString::fromLatin1(o->metaObject()->className()) + u'#' + o->objectName();
}

// Every text the user can see in the window: visible widgets, every command, header titles.
QList<Seen> VisibleTexts(QWidget* window)
{
    QList<Seen> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            Collect(out, Name(l), l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            Collect(out, Name(b), b->text());
        if (auto* d = qobject_cast<QDockWidget*>(w))
            Collect(out, Name(d), d->windowTitle());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            Collect(out, Name(e) + ":placeholder", e->placeholderText());
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                Collect(out, Name(t) + ":tab", t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                Collect(out, Name(c) + ":item", c->itemText(i));
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                Collect(out, Name(h->parentWidget()) + ":header",
                        h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString());
        if (auto* tree = qobject_cast<QTreeWidget*>(w); tree && tree->objectName() == u"TreeView2")
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                Collect(out, Name(tree) + ":node", tree->topLevelItem(i)->text(0));
        if (!w->toolTip().isEmpty())
            Collect(out, Name(w) + ":tip", w->toolTip());
    }
    // Commands reachable somewhere: on a visible widget or in a menu; and the window's own menu
    // of bars and panels.
    QList<QAction*> actions;
    for (QAction* a : window->findChildren<QAction*>())
        for (QObject* o : a->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(o); w && (w->isVisible() || qobject_cast<QMenu*>(w))) {
                actions << a;
                break;
            }
    std::unique_ptr<QMenu> barsMenu;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        barsMenu.reset(main->createPopupMenu());
        actions << barsMenu->actions();
    }
    for (QAction* a : actions) {
        Collect(out, Name(a), a->text());
        Collect(out, Name(a) + ":tip", a->toolTip());
        Collect(out, Name(a) + ":status", a->statusTip());
    }
    for (QMenu* m : window->findChildren<QMenu*>())
        Collect(out, Name(m) + ":title", m->title());
    return out;
}

bool HasChinese(const QString& text)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return cjk.match(text).hasMatch();
}

// English words, and no Chinese.
bool IsEnglish(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return !HasChinese(text) && word.match(text).hasMatch();
}
}   // namespace

class TestInterfaceLanguage : public QObject {
    Q_OBJECT
private slots:
    void noTextOfTheOtherLanguage_data();
    void noTextOfTheOtherLanguage();
    void qtOwnTextsFollow();
};

void TestInterfaceLanguage::noTextOfTheOtherLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Chinese") << "Simplified Chinese";
}

void TestInterfaceLanguage::noTextOfTheOtherLanguage()
{
    QFETCH(QString, language);
    ShopWindow shop({"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO customers VALUES (1, '王')"});
    MainWindow& w = *shop.window;
    w.resize(1366, 768);
    // Switch away and back, so every text has been set by a switch at least once.
    const bool english = language == "English";
    w.commands().get(english ? "SetChineseBut" : "SetEnglishBut")->trigger();
    shop.openObject("customers");
    MainPanels::ShowPanel(w.panels().historyDock);
    w.commands().get(english ? "SetEnglishBut" : "SetChineseBut")->trigger();
    QCoreApplication::processEvents();

    // Texts that stay in one language whatever the interface's.
    static const QStringList allowedEnglish{
        // database kinds and products, as the template catalogue names them
        "Microsoft SQL Server", "Oracle DBMS", "Microsoft Access", "InterBase", "FoxPro/dBase", "Paradox",
        "SqlAnyWhere", "MySQL", "DB2", "Informix", "Other Databases", "Custom Connect", "Kestrine CS",
        // the language menu names each language in its own words
        "Languages", "English",
        // the panel the language tables name the same in both languages
        "BLOB Tool",
        // window styles are names
        "Flat", "Office", "Standard",
        // the address box's scheme
        "dBaseURL://",
        // the language tables name the Chinese interface in English in both tables
        "Chinese Simplified", "Simplified Chinese"};
    static const QStringList allowedChinese{
        // the language menu names each language in its own words
        "简体中文"};
    QStringList wrong;
    for (const Seen& s : VisibleTexts(&w)) {
        if (s.where.contains("QTableView") || s.where.contains("FrozenTableView"))
            continue;   // data, not interface
        // Result tabs keep their designed captions, Windows1, Windows2, ...
        static const QRegularExpression resultTab(QStringLiteral("^Windows\\d+$"));
        if (resultTab.match(s.text).hasMatch())
            continue;
        const bool bad = english ? HasChinese(s.text) && !allowedChinese.contains(s.text)
                                 : IsEnglish(s.text) && !allowedEnglish.contains(s.text);
        if (bad)
            wrong << s.where + " = " + s.text;
    }
    wrong.removeDuplicates();
    QVERIFY2(wrong.isEmpty(), qPrintable("\n" + wrong.join('\n')));
}

void TestInterfaceLanguage::qtOwnTextsFollow()
{
    ShopWindow shop({});
    MainWindow& w = *shop.window;
    w.commands().get("SetChineseBut")->trigger();
    QMessageBox box(QMessageBox::Warning, "t", "t", QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("取消"));
    w.commands().get("SetEnglishBut")->trigger();
    QMessageBox english(QMessageBox::Warning, "t", "t", QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(english.button(QMessageBox::Ok)->text(), QString("OK"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
}

#include "common/TestMain.h"
KESTRINE_WIDGET_TEST(TestInterfaceLanguage)
#include "tst_interfacelanguage.moc"
