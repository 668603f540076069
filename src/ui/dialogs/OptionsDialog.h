#pragma once
// OptionsDialog: maintains the connection-template catalogue. Every button writes its change at
// once; OK and Cancel only close the dialog.
#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class ProtectedKindsPage;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent = nullptr);

    QTabWidget* tabs;
    QWidget* templatesPage;
    QWidget* dataTypesPage;
    ProtectedKindsPage* protectedKindsPage;   // the kinds a protected connection asks about
    QTreeWidget* typeTree;
    QStackedWidget* pages;
    QGroupBox* templateGroup;
    QLabel *versionLabel, *templateLabel, *textLabel, *placeholdersLabel;
    QComboBox* versionCombo;
    QListWidget* templateList;
    QPlainTextEdit* templateText;
    QPushButton *addTemplateButton, *saveTemplateButton, *deleteTemplateButton, *addVersionButton, *deleteVersionButton;
    QTreeWidget* dataTypeTree;
    QTableWidget* dataTypeValues;
    QPushButton *okButton, *cancelButton;

    // Asks for a new name (InputString unless replaced, e.g. by tests).
    std::function<QString(const QString& caption)> askName;

    void fillTypeTree();
    void typeClicked();
    void selectType(QTreeWidgetItem* node);
    void versionChosen();
    void templateClicked();
    void addVersion();   // add version
    void deleteVersion();   // delete version
    void addTemplate();   // add template
    void saveTemplate();   // save
    void deleteTemplate();   // delete template

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyLanguage();
    [[nodiscard]] QString type() const;
    [[nodiscard]] QString version() const;
    [[nodiscard]] QString templateName() const;
    bool m_shown = false;
};
