/*
 * The BLOB panel's widgets: a toolbar row above four views, the memo, the JSON tree, the picture
 * in its scroll area and the hex dump. All four share one stretch factor, and showView keeps
 * exactly one of them visible, so that one fills the panel. The constructor sets the fixed
 * properties, the layout and the wrap toggle. retranslate sets the button texts and tree headers.
 * The destructor emits closing while the child widgets still exist.
 */
#include "workspace/BlobTool.h"

#include "lang/LanguageText.h"
#include "workspace/LineNumberedEdit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Makes a flat tool button with an object name so it can be looked up by name; only the Tree and
// Wrap buttons are made checkable.
QToolButton* Button(QWidget* parent, const char* name, bool checkable = false)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}
}   // namespace

// picture is created without a parent because setWidget on the scroll area takes it over and
// reparents it.
BlobTool::BlobTool(QWidget* parent)
    : QWidget(parent), memo(new LineNumberedEdit(this)), jsonTree(new QTreeWidget(this)),
      pictureArea(new QScrollArea(this)), picture(new QLabel), hexView(new QPlainTextEdit(this)),
      kindLabel(new QLabel(this)), problemLabel(new QLabel(this)), treeButton(Button(this, "ValueTreeButton", true)),
      wrapButton(Button(this, "ValueWrapButton", true)), loadButton(Button(this, "ValueLoadButton")),
      saveButton(Button(this, "ValueSaveButton")), previousPartButton(Button(this, "ValuePreviousPartButton")),
      nextPartButton(Button(this, "ValueNextPartButton")), partLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("BlobTool"));
    memo->setObjectName(QStringLiteral("DBMemo1"));
    jsonTree->setObjectName(QStringLiteral("ValueJsonTree"));
    // Two columns, key and value; their header texts are set by retranslate.
    jsonTree->setColumnCount(2);
    jsonTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignCenter);
    pictureArea->setObjectName(QStringLiteral("ValuePictureArea"));
    pictureArea->setWidget(picture);
    // A resizable widget lets the label fill the scroll area, so AlignCenter centres a small image
    // instead of leaving it in the corner.
    pictureArea->setWidgetResizable(true);
    hexView->setObjectName(QStringLiteral("ValueHexView"));
    hexView->setReadOnly(true);
    hexView->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-pitch font keeps the hex columns lined up from row to row.
    hexView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    kindLabel->setObjectName(QStringLiteral("ValueKindLabel"));
    problemLabel->setObjectName(QStringLiteral("ValueProblemLabel"));
    problemLabel->setWordWrap(true);
    problemLabel->setStyleSheet(QStringLiteral("color: #a03000"));
    problemLabel->hide();
    partLabel->setObjectName(QStringLiteral("ValuePartLabel"));
    // Checked before the toggled connection exists, so this does not run the lambda; the memo
    // keeps QPlainTextEdit's default WidgetWidth wrapping, which matches the checked state.
    wrapButton->setChecked(true);
    previousPartButton->setText(QStringLiteral("◀"));
    nextPartButton->setText(QStringLiteral("▶"));
    connect(wrapButton, &QToolButton::toggled, this, [this](bool wrap) {
        memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 0, 2, 0);
    // Stretch 1 on the kind label pushes every button to the right end of the bar.
    bar->addWidget(kindLabel, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{previousPartButton, partLabel, nextPartButton, treeButton,
                                                      wrapButton, loadButton, saveButton})
        bar->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addLayout(bar);
    layout->addWidget(problemLabel);
    layout->addWidget(memo, 1);
    layout->addWidget(jsonTree, 1);
    layout->addWidget(pictureArea, 1);
    layout->addWidget(hexView, 1);
    // Leaves only the memo visible at start; without this all four views would share the space.
    showView(View::Memo);
    retranslate();
}

BlobTool::~BlobTool()
{
    // Emitted in the body, before QWidget's destructor deletes the children, so slots can still
    // read the widgets.
    emit closing();
}

void BlobTool::showView(View view)
{
    m_view = view;
    memo->setVisible(view == View::Memo);
    jsonTree->setVisible(view == View::JsonTree);
    pictureArea->setVisible(view == View::Picture);
    // The label is toggled with its scroll area; the wrap button is shown only with the memo
    // because it only changes the memo.
    picture->setVisible(view == View::Picture);
    hexView->setVisible(view == View::Hex);
    wrapButton->setVisible(view == View::Memo);
}

// The part arrows keep their glyphs, and kindLabel and partLabel are not touched here.
void BlobTool::retranslate()
{
    treeButton->setText(OwnText("Tree", "树"));
    treeButton->setToolTip(OwnText("Show the JSON as a tree", "以树的形式显示 JSON"));
    wrapButton->setText(OwnText("Wrap", "换行"));
    wrapButton->setToolTip(OwnText("Wrap long lines", "自动换行"));
    loadButton->setText(OwnText("Load…", "载入…"));
    loadButton->setToolTip(OwnText("Replace the value with a file's content", "用文件的内容替换此值"));
    saveButton->setText(OwnText("Save…", "保存…"));
    saveButton->setToolTip(OwnText("Save the value to a file, byte for byte", "将此值按原样保存到文件"));
    jsonTree->setHeaderLabels({OwnText("Key", "键"), OwnText("Value", "值")});
}
