#include "workspace/BlobTool.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

BlobTool::BlobTool(QWidget* parent) : QWidget(parent), DBMemo1(new QPlainTextEdit(this)), Image1(new QLabel(this))
{
    setObjectName(QStringLiteral("BlobTool"));
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBMemo1);
    layout->addWidget(Image1);
}
