#pragma once
// TOptionFRM: maintains the connection-template catalogue. Every button writes its change at
// once; OK and Cancel only close the dialog.
#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TOptionFRM : public QDialog {
    Q_OBJECT
public:
    explicit TOptionFRM(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QTreeWidget* TreeView1;
    QStackedWidget* Notebook1;
    QGroupBox* GroupBox1;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QComboBox* ComboBox1;
    QListWidget* ListBox1;
    QPlainTextEdit* Memo1;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton6;
    QTreeWidget* TreeView2;
    QTableWidget* ValueListEditor1;
    QPushButton *BitBtn1, *BitBtn2;

    // Asks for a new name (InputString unless replaced, e.g. by tests).
    std::function<QString(const QString& caption)> askName;

    void FillTypeTree();
    void TreeView1Click();
    void SelectType(QTreeWidgetItem* node);
    void ComboBox1Change();
    void ListBox1Click();
    void SpeedButton4Click();   // add version
    void SpeedButton6Click();   // delete version
    void SpeedButton1Click();   // add template
    void SpeedButton2Click();   // save
    void SpeedButton3Click();   // delete template

protected:
    void showEvent(QShowEvent* event) override;   // FormShow

private:
    void ApplyLanguage();
    [[nodiscard]] QString type() const;
    [[nodiscard]] QString version() const;
    [[nodiscard]] QString templateName() const;
    bool m_shown = false;
};
