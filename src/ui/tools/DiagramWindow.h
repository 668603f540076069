#pragma once
// A window showing a connection's schema as a diagram: a box per table with its columns, a line
// per foreign key, laid out in layers; boxes can be dragged, the view zoomed, fitted and searched
// by table name, the diagram exported as PNG, SVG or PDF and printed. Where the user placed the
// boxes is kept with the connection's settings, per schema. The catalogue is read on a session of
// the window's own (a DiagramController).
#include "db/ConnectionProfile.h"
#include "diagram/SchemaDiagram.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <vector>

class DiagramController;
class QAction;
class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class DiagramBox;
class QPrinter;

// What a diagram shows: a saved connection's tables, all of them or those chosen.
struct DiagramSource {
    ConnectionProfile profile;    // its type and name say where the positions are kept
    QList<SchemaObject> tables;   // none: every table
};

class DiagramWindow : public QWidget {
    Q_OBJECT
public:
    explicit DiagramWindow(const DiagramSource& source, QWidget* parent = nullptr);
    ~DiagramWindow() override;

    QGraphicsView* view;
    QLineEdit* findEdit;
    QLabel* statusLabel;
    QAction* addReferencedAction;
    QAction* addReferencingAction;
    QAction* fitToPageAction;   // printing: one page, or the diagram's own size over several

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
    // Keeps where the boxes are now, for the next diagram of these tables.
    void rememberPositions();
    // Forgets the boxes' kept places and lays the diagram out again.
    void layOutAgain();
    // Adds the tables the shown ones refer to, or that refer to them (one step out).
    void addNeighbours(bool referenced, bool referencing);
    // Prints on `printer` as fitToPageAction says; the number of pages (0: it could not).
    int printTo(QPrinter* printer);
    // The window's texts in the interface language.
    void retranslate();

signals:
    void ready();

private:
    void showDiagram(const SchemaDiagram& diagram, const QString& error);
    void exportChosen();
    void printChosen();
    void placeBoxes(bool useKeptPositions);
    // Shows the status the function makes, again in the other language after a switch.
    void say(std::function<QString()> text);
    [[nodiscard]] QRectF drawnArea() const;

    DiagramSource m_source;
    DiagramController* m_controller;
    QGraphicsScene* m_scene;
    SchemaDiagram m_diagram;
    QList<DiagramBox*> m_boxes;
    QList<QGraphicsPathItem*> m_lines;
    bool m_ready = false;
    std::vector<std::function<void()>> m_texts;   // set the texts in the interface language
    std::function<QString()> m_status;
};
