#pragma once
// The options page that chooses which kinds of statement a protected connection asks about
// before running them. A change is stored at once, like every other change in the options.
#include <QWidget>

class QLabel;
class QListWidget;

class ProtectedKindsPage : public QWidget {
    Q_OBJECT
public:
    explicit ProtectedKindsPage(QWidget* parent = nullptr);

    QListWidget* kindList;   // "ProtectedKindsList": one checkable item per kind
    QLabel* note;

    void retranslate();

private:
    void fill();
    void store();
    bool m_filling = false;
};
