/*
 * Builds the about dialog at a fixed 470 by 250 pixels. A product picture sits at the top left. To
 * its right is a column with the product line, former-name row, rights and maker lines, then a
 * group box with the configuration version, and OK at the bottom right. The labels start with the
 * designed Chinese texts, and applyTexts replaces them with the current language's texts.
 */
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
// Joins a caption to its value in the product and former-name lines.
const QString kColon = QStringLiteral("\uFF1A");

}   // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent),
      productLabel(new QLabel(QStringLiteral("软件名称：  Kestrine CS1"), this)),
      versionLabel(new QLabel(QStringLiteral("原软件名称："), this)),
      formerNameLabel(new QLabel(QStringLiteral("Kestrine SQL 工作室"), this)),
      copyrightLabel(new QLabel(QStringLiteral("版权所有 (C) Qorvane 软件，保留所有权利。"), this)),
      commentsLabel(new QLabel(QStringLiteral("Qorvane 软件"), this)),
      configVersionLabel(new QLabel(QStringLiteral("配置文件版本："), this)),
      okButton(new QPushButton(QStringLiteral("确定"), this))
{
    setObjectName(QStringLiteral("AboutBoxFRM"));
    setWindowTitle(QStringLiteral("关于"));
    for (auto [label, name] : {std::pair{productLabel, "ProductName"}, {versionLabel, "Version"}, {formerNameLabel, "Label2"},
                               {copyrightLabel, "Copyright"}, {commentsLabel, "Comments"}, {configVersionLabel, "Label3"}})
        label->setObjectName(QLatin1String(name));
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setDefault(true);
    // OK is the default button and accepts, so Enter also closes the dialog.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    QFont bold = productLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    productLabel->setFont(bold);
    copyrightLabel->setWordWrap(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(ProductBand(120, 230));
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(configVersionLabel);
    auto* former = new QHBoxLayout;
    former->addWidget(versionLabel);
    former->addWidget(formerNameLabel, 1);
    auto* text = new QVBoxLayout;
    text->addWidget(productLabel);
    text->addLayout(former);
    text->addWidget(copyrightLabel);
    text->addWidget(commentsLabel);
    // The stretch pushes the group box and the OK row to the bottom of the text column.
    text->addStretch();
    text->addWidget(group);
    text->setContentsMargins(4, 12, 0, 0);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(okButton);
    text->addLayout(okRow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 12, 12);
    // AlignTop keeps the picture at the top of the row instead of centring it in the row's height.
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
    setFixedSize(470, 250);
    // Runs last, once every label it writes exists.
    applyTexts();
}

void AboutBox::applyTexts()
{
    ApplyDialogLanguage([this](const auto& text) {
        setWindowTitle(text("AboutBut"));
        // The product line is a looked-up caption, the colon and the main caption, each taken by
        // key from the language texts.
        productLabel->setText(text("1024") + kColon + text("MainCaption"));
        versionLabel->setText(text("1029") + kColon);
        formerNameLabel->setText(text("1030"));
        copyrightLabel->setText(text("1027"));
        commentsLabel->setText(text("1028"));
        okButton->setText(text("0009"));
    });
    // Written outside the language callback and after it: the looked-up caption, with an empty
    // default, then ":  V" and the configuration version.
    configVersionLabel->setText(GetLanguageText(QStringLiteral("1047"), QString()) + QStringLiteral(":  V") + GetConfigVersion());
}
