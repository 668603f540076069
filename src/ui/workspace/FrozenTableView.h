#pragma once
// A table view whose first columns can be frozen: a second view over the same model and
// selection lies over the left edge and does not scroll sideways.
#include <QTableView>

class FrozenTableView : public QTableView {
    Q_OBJECT
public:
    explicit FrozenTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setFrozenColumns(int count);
    [[nodiscard]] int frozenColumns() const { return m_frozen; }
    [[nodiscard]] QTableView* frozenView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void layoutFrozen();
    void syncColumns();
    QTableView* m_view;
    int m_frozen = 0;
};
