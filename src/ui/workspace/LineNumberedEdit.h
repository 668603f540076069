#pragma once
// A plain text editor with the line numbers in a margin on its left.
#include <QPlainTextEdit>

class LineNumberedEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LineNumberedEdit(QWidget* parent = nullptr);
    void setLineNumbersShown(bool shown);
    void paintMargin(QPaintEvent* event);
    [[nodiscard]] int marginWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMargin();
    QWidget* m_margin;
    bool m_shown = true;
};
