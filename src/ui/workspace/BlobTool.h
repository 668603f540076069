#pragma once
// The BLOB tool panel's contents: the memo "DBMemo1" (bound at run time to the current field of
// the active result) and the picture "Image1", which stays hidden.
#include <QWidget>

class QLabel;
class QPlainTextEdit;

class BlobTool : public QWidget {
    Q_OBJECT
public:
    explicit BlobTool(QWidget* parent = nullptr);

    QPlainTextEdit* memo;
    QLabel* picture;
};
