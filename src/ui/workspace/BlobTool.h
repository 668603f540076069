#pragma once
// The BLOB tool panel's contents: a viewer of the current cell chosen by what it holds. The
// memo "DBMemo1" (text with line numbers, JSON and XML indented; edits are written to the
// field), a collapsible JSON tree, the picture "Image1" for images, and a hex dump for other
// bytes; values above 16 MiB are shown a part at a time. Buttons load the cell from a file and
// save it to one.
#include <QWidget>

class LineNumberedEdit;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QTreeWidget;

class BlobTool : public QWidget {
    Q_OBJECT
public:
    enum class View { Memo, JsonTree, Picture, Hex };

    explicit BlobTool(QWidget* parent = nullptr);
    ~BlobTool() override;

    LineNumberedEdit* memo;
    QTreeWidget* jsonTree;
    QScrollArea* pictureArea;
    QLabel* picture;
    QPlainTextEdit* hexView;
    QLabel* kindLabel;      // what the value is ("JSON, 2,345 bytes")
    QLabel* problemLabel;   // why it is shown as it is (invalid JSON, an image that does not decode)
    QToolButton* treeButton;
    QToolButton* wrapButton;
    QToolButton* loadButton;
    QToolButton* saveButton;
    QToolButton* previousPartButton;
    QToolButton* nextPartButton;
    QLabel* partLabel;

    void showView(View view);
    [[nodiscard]] View view() const { return m_view; }
    void retranslate();

signals:
    // The panel is going: its widgets are still there, for the last time.
    void closing();

private:
    View m_view = View::Memo;
};
