#pragma once
// FieldMappingDialog: the fields of a transfer's source and target side by side, with a line for
// each link between them; the user can remove links (nothing is written back).
#include "tools/FieldLinks.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class EtlTransfer;

class FieldMappingDialog : public QDialog {
    Q_OBJECT
public:
    explicit FieldMappingDialog(QWidget* parent = nullptr);

    void fillFieldGrids(const EtlTransfer& connection);
    void buildFieldLinks(const EtlTransfer& connection);
    void clearSelectedLink();
    [[nodiscard]] const FieldLinks& links() const { return m_links; }

    QWidget *buttonPanel, *sourcePanel, *targetPanel;
    QTableWidget *sourceGrid, *targetGrid, *sourceDetailGrid, *targetDetailGrid;
    QTabWidget* tabs;
    QPushButton* clearLinkButton;

protected:
    void paintEvent(QPaintEvent* event) override;    // FormPaint
    void resizeEvent(QResizeEvent* event) override;  // FormResize

private:
    [[nodiscard]] static QStringList Column(const QTableWidget* grid, int column);
    FieldLinks m_links;
};

void ShowFieldMapping(const EtlTransfer& connection, QWidget* parent);
