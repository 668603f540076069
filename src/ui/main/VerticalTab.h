#pragma once
// A tab of the auto-hide strip at the right edge: a flat button whose caption runs top to
// bottom.
#include <QToolButton>

class VerticalTab : public QToolButton {
    Q_OBJECT
public:
    explicit VerticalTab(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
