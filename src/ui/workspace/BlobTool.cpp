#include "workspace/BlobTool.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

BlobTool::BlobTool(QWidget* parent) : QWidget(parent), memo(new QPlainTextEdit(this)), picture(new QLabel(this))
{
    setObjectName(QStringLiteral("BlobTool"));
    memo->setObjectName(QStringLiteral("DBMemo1"));
    picture->setObjectName(QStringLiteral("Image1"));
    picture->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    layout->addWidget(picture);
}
