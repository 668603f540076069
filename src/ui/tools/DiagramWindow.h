#pragma once
// A window showing a connection's schema as a diagram: a box per table with its columns, a line
// per foreign key, laid out in layers; boxes can be dragged, the view zoomed, fitted and searched
// by table name, and the diagram exported as PNG, SVG or PDF. The catalogue is read on a session
// of the window's own (a DiagramController).
#include "db/SessionPlan.h"
#include "diagram/SchemaDiagram.h"

#include <QWidget>
#include <functional>

class DiagramController;
class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class DiagramBox;

class DiagramWindow : public QWidget {
    Q_OBJECT
public:
    DiagramWindow(const QString& connectionName, const QString& connectionString, SessionOptions options,
                  QWidget* parent = nullptr);
    ~DiagramWindow() override;

    QGraphicsView* view;
    QLineEdit* findEdit;
    QLabel* statusLabel;

    // The file to export to (tests answer it); defaults to a save dialog.
    std::function<QString()> askExportFile;

    // Writes the diagram to the file, by its ending: .png, .svg or .pdf. False when it cannot.
    bool exportTo(const QString& path);
    void fitToWindow();
    // Selects and shows the first table whose name contains the text.
    bool findTable(const QString& text);
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] const SchemaDiagram& diagram() const { return m_diagram; }
    // The tables' boxes, in the order of the diagram's tables.
    [[nodiscard]] QList<QGraphicsItem*> boxes() const;
    [[nodiscard]] QList<QGraphicsPathItem*> lines() const { return m_lines; }
    // Redraws the lines of the keys after a box moved.
    void updateLines();

signals:
    void ready();

private:
    void showDiagram(const SchemaDiagram& diagram, const QString& error);
    void exportChosen();

    DiagramController* m_controller;
    QGraphicsScene* m_scene;
    SchemaDiagram m_diagram;
    QList<DiagramBox*> m_boxes;
    QList<QGraphicsPathItem*> m_lines;
    bool m_ready = false;
};
