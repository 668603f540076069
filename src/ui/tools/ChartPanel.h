#pragma once
// The chart panel: a chart of the active result window's visible records. It follows the active
// window and keeps each window's choices (X field, Y fields, kind, aggregate, bins); it follows
// the window's filter and highlights the selected records. Drawn with Qt Charts from a ChartData
// reduced to the plot's pixels; exported as PNG or SVG, copied as an image, printed.
#include "chart/ChartData.h"

#include <QHash>
#include <QStringList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QSpinBox;
class QToolButton;
class ResultWindow;
class QChart;
class QChartView;

class ChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);
    ~ChartPanel() override;

    QComboBox* xCombo;
    QListWidget* yList;
    QComboBox* kindCombo;
    QComboBox* aggregateCombo;
    QSpinBox* binsSpin;
    QChartView* view;
    QLabel* captionLabel;
    QToolButton* exportButton;
    QToolButton* copyButton;
    QToolButton* printButton;

    // The file to export to (tests answer it); default: a save dialog.
    std::function<QString()> askExportFile;

    // Shows the chart of this window's result (none: an empty panel).
    void follow(ResultWindow* frame);
    [[nodiscard]] ResultWindow* followed() const { return m_frame; }
    [[nodiscard]] ChartChoices choices() const;
    void setChoices(const ChartChoices& choices);
    // Draws now (otherwise the chart is drawn after the event loop's turn, when shown).
    void redraw();
    [[nodiscard]] const ChartData& data() const { return m_data; }
    // The chart as an image of its size on screen (or `size`).
    [[nodiscard]] QImage image(QSize size = QSize()) const;
    // By the file's ending: .png or .svg. False when it could not be written.
    bool exportTo(const QString& path);
    void printTo(QPrinter* printer);
    void retranslate();

signals:
    void redrawn();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRedraw();
    void fillFields();
    void choicesChanged();
    void draw();
    void showChart(QChart* chart);
    [[nodiscard]] std::vector<qint64> selectedRecords() const;

    QPointer<ResultWindow> m_frame;
    // Each window's choices, with the fields they were made over.
    struct Choices {
        ChartChoices choices;
        QStringList fields;
    };
    QHash<const ResultWindow*, Choices> m_kept;
    void rememberChoices();
    QList<QMetaObject::Connection> m_watching;
    ChartData m_data;
    QTimer m_redraw;
    bool m_filling = false;
    const ResultWindow* m_filledFor = nullptr;   // whose fields the choices list
    QStringList m_filledNames;
};
