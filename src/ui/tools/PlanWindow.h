#pragma once
// A statement's query plan as a tree: operation, object and the figures the database gives, the
// costliest nodes (or those reading most rows) highlighted; the raw plan one click away.
#include "plan/QueryPlan.h"

#include <QWidget>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;

class PlanWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlanWindow(QWidget* parent = nullptr);

    QTreeWidget* tree;
    QPlainTextEdit* rawText;
    QAction* rawAction;
    QLabel* captionLabel;

    // Shows the plan of `statement` (read on `connectionName`).
    void showPlan(const QueryPlan& plan, const QString& statement, const QString& connectionName, bool analysed);
    // The window's texts in the interface language.
    void retranslate();

private:
    QString m_statement;
    QString m_connectionName;
    bool m_analysed = false;
};
