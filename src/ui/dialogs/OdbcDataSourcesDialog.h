#pragma once
// The wizard's "ODBC" button: the data sources the driver manager knows, the user's and the
// system's, with their drivers; when there are none it says so and where they are kept. Its
// button opens the user's data-source file for editing.
#include "db/odbc/OdbcDataSources.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class OdbcDataSourcesDialog : public QDialog {
    Q_OBJECT
public:
    OdbcDataSourcesDialog(const std::vector<OdbcDataSource>& sources, QWidget* parent = nullptr);

    QTreeWidget* list;
    QLabel* note;
    QPushButton* editButton;
};

// Lists the data sources and shows the dialog (modal).
void ShowOdbcDataSources(QWidget* parent);
