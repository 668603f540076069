#include "dialogs/AboutBox.h"

#include "config/Settings.h"
#include "dialogs/DialogLanguage.h"
#include "dialogs/ProductBand.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kColon = QStringLiteral("\uFF1A");

}   // namespace

TAboutBoxFRM::TAboutBoxFRM(QWidget* parent)
    : QDialog(parent),
      ProductName(new QLabel(QStringLiteral("软件名称：  Kestrine CS1"), this)),
      Version(new QLabel(QStringLiteral("原软件名称："), this)),
      Label2(new QLabel(QStringLiteral("Kestrine SQL 工作室"), this)),
      Copyright(new QLabel(QStringLiteral("版权所有 (C) Qorvane 软件，保留所有权利。"), this)),
      Comments(new QLabel(QStringLiteral("Qorvane 软件"), this)),
      Label3(new QLabel(QStringLiteral("配置文件版本："), this)),
      OKButton(new QPushButton(QStringLiteral("确定"), this))
{
    setObjectName(QStringLiteral("AboutBoxFRM"));
    setWindowTitle(QStringLiteral("关于"));
    for (auto [label, name] : {std::pair{ProductName, "ProductName"}, {Version, "Version"}, {Label2, "Label2"},
                               {Copyright, "Copyright"}, {Comments, "Comments"}, {Label3, "Label3"}})
        label->setObjectName(QLatin1String(name));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    ProductName->setFont(bold);
    Copyright->setWordWrap(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(ProductBand(120, 230));
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Label3);
    auto* former = new QHBoxLayout;
    former->addWidget(Version);
    former->addWidget(Label2, 1);
    auto* text = new QVBoxLayout;
    text->addWidget(ProductName);
    text->addLayout(former);
    text->addWidget(Copyright);
    text->addWidget(Comments);
    text->addStretch();
    text->addWidget(group);
    text->setContentsMargins(4, 12, 0, 0);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(OKButton);
    text->addLayout(okRow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 12, 12);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
    setFixedSize(470, 250);
    FormCreate();
}

void TAboutBoxFRM::FormCreate()
{
    ApplyDialogLanguage([this](const auto& text) {
        setWindowTitle(text("AboutBut"));
        ProductName->setText(text("1024") + kColon + text("MainCaption"));
        Version->setText(text("1029") + kColon);
        Label2->setText(text("1030"));
        Copyright->setText(text("1027"));
        Comments->setText(text("1028"));
        OKButton->setText(text("0009"));
    });
    Label3->setText(GetLanguageText(QStringLiteral("1047"), QString()) + QStringLiteral(":  V") + GetConfigVersion());
}
