/*
 * Ties a BlobTool panel to one cell of a result window. bind reads the current record's value for
 * a field and classifies it with InspectCell. show then picks a view: the memo for text, JSON or
 * XML, a JSON tree on demand, a picture for images, or a hex dump for bytes. Values over
 * kLargeValue bytes are shown one read-only part at a time. Memo edits set m_dirty, and commit
 * writes them back on focus loss, on rebinding or before a file load. File loads and saves run on
 * a TaskWorker, and a loaded value is stored only if the same cell is still bound.
 */
#include "workspace/BlobBinding.h"

#include "base/AppError.h"
#include "dataset/Dataset.h"
#include "execution/MemoryBudget.h"
#include "lang/ErrorHandler.h"
#include "lang/LanguageText.h"
#include "lang/Prompts.h"
#include "execution/TaskWorker.h"
#include "viewer/CellFile.h"
#include "workspace/BlobTool.h"
#include "workspace/LineNumberedEdit.h"
#include "workspace/ResultModel.h"
#include "workspace/ResultWindow.h"

#include <QBuffer>
#include <QEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// A part of a large value: texts by the megabyte, hex dumps by 64 KiB (4,096 lines).
constexpr qsizetype kTextPart = 1024 * 1024;
constexpr qsizetype kHexPart = 64 * 1024;
// Larger pictures are not decoded (their pixels alone would take a gigabyte).
constexpr qint64 kMaxPixels = 256LL * 1024 * 1024;
// A JSON tree stops growing here; the text shows the rest.
constexpr int kMaxTreeItems = 100000;

// Text and binary fields give their raw bytes; any other storage gives its edit text as UTF-8. A
// closed dataset, an out-of-range record or a NULL all give an empty array, so bind tells NULL
// apart with isNull.
QByteArray ValueBytes(const Dataset& d, qint64 record, int field)
{
    if (!d.isOpen() || record < 0 || record >= d.recordCount() || d.isNull(record, field))
        return {};
    const Storage storage = d.field(field).storage;
    if (storage == Storage::Text || storage == Storage::Binary) {
        const CellValue v = d.value(record, field);
        return QByteArray(v.bytes.data(), qsizetype(v.bytes.size()));
    }
    return d.editText(record, field).toUtf8();
}

// The English locale groups digits with commas in every interface language: 1048576 gives
// "1,048,576 bytes".
QString Bytes(qsizetype n)
{
    return OwnText("%1 bytes", "%1 字节").arg(QLocale(QLocale::English).toString(qint64(n)));
}

// Adds one item for value under parent, or at the top level, and recurses into objects and arrays.
// items counts across the whole walk and is raised before the check, so it ends above
// kMaxTreeItems exactly when values were dropped. Containers show their member count, such as
// "{3}" or "[10]".
void AddJson(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& key, const QJsonValue& value, int& items)
{
    if (++items > kMaxTreeItems)
        return;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, key);
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        item->setText(1, QStringLiteral("{%1}").arg(o.size()));
        for (auto it = o.begin(); it != o.end(); ++it)
            AddJson(item, tree, it.key(), it.value(), items);
    } else if (value.isArray()) {
        const QJsonArray a = value.toArray();
        item->setText(1, QStringLiteral("[%1]").arg(a.size()));
        for (qsizetype i = 0; i < a.size(); ++i)
            AddJson(item, tree, QString::number(i), a[i], items);
    } else if (value.isString()) {
        item->setText(1, u'"' + value.toString() + u'"');
    } else if (value.isNull()) {
        item->setText(1, QStringLiteral("null"));
    } else if (value.isBool()) {
        item->setText(1, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    } else {
        // A number is wrapped in a one-element array, written compactly, and stripped of its
        // brackets, which gives JSON's own spelling: [1.5] yields "1.5".
        item->setText(1, QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    }
}
}   // namespace

// askOpenFile and askSaveFile are std::function members set to file dialogs here, so they can be
// replaced. The unbind call at the end puts the panel into its empty state.
BlobBinding::BlobBinding(BlobTool* tool, QObject* parent)
    : QObject(parent), m_tool(tool), m_files(new TaskWorker(this))
{
    tool->memo->installEventFilter(this);
    // The panel's children are destroyed after it; their last events find no panel.
    connect(tool, &BlobTool::closing, this, [this] {
        m_tool->memo->removeEventFilter(this);
        // With m_tool and m_frame null, bind, unbind, commit and eventFilter do nothing, and
        // loadFile and saveFile report failure.
        m_tool = nullptr;
        m_frame = nullptr;
    });
    connect(tool->memo, &QPlainTextEdit::textChanged, this, [this] {
        // m_loading is set around the code's own setPlainText calls, so only typing marks the
        // value dirty. With no frame bound there is nothing to write back.
        if (!m_loading && m_frame)
            m_dirty = true;
    });
    connect(tool->treeButton, &QToolButton::toggled, this, [this](bool tree) {
        // The tree is offered only for valid JSON; toggles of any other kind are ignored.
        if (m_content.kind != CellContentKind::Json)
            return;
        if (tree)
            showJsonTree();
        else
            m_tool->showView(BlobTool::View::Memo);
    });
    // showPart rejects out-of-range parts, so clicks past either end change nothing.
    connect(tool->previousPartButton, &QToolButton::clicked, this, [this] { showPart(m_part - 1); });
    connect(tool->nextPartButton, &QToolButton::clicked, this, [this] { showPart(m_part + 1); });
    connect(tool->loadButton, &QToolButton::clicked, this, [this] {
        const QString path = askOpenFile ? askOpenFile() : QString();
        if (!path.isEmpty())
            loadFile(path);
    });
    connect(tool->saveButton, &QToolButton::clicked, this, [this] {
        const QString path = askSaveFile ? askSaveFile() : QString();
        if (!path.isEmpty())
            saveFile(path);
    });
    askOpenFile = [this] {
        return QFileDialog::getOpenFileName(m_tool, OwnText("Load the Value from a File", "从文件载入此值"));
    };
    askSaveFile = [this] {
        return QFileDialog::getSaveFileName(m_tool, OwnText("Save the Value to a File", "将此值保存到文件"));
    };
    unbind();
}

void BlobBinding::bind(ResultWindow* frame, int field)
{
    if (!m_tool)
        return;
    // unbind commits any pending edit to the previous cell before the new one is read. recNo() is
    // 1-based, hence the -1.
    unbind();
    m_frame = frame;
    m_field = field;
    const Dataset& d = frame->result();
    const bool hasValue = d.isOpen() && d.recordCount() > 0;
    // For a byte field, show makes the memo read-only even when the bytes read as text.
    m_bytesField = hasValue && d.field(field).storage == Storage::Binary;
    m_value = hasValue ? ValueBytes(d, d.recNo() - 1, field) : QByteArray();
    m_content = InspectCell(m_value, m_bytesField);
    m_loading = true;
    // NULL shows as a greyed "NULL", apart from an empty text.
    m_tool->memo->setPlaceholderText(hasValue && d.isNull(d.recNo() - 1, field) ? QStringLiteral("NULL") : QString());
    m_loading = false;
    m_tool->loadButton->setEnabled(hasValue);
    m_tool->saveButton->setEnabled(hasValue);
    show();
}

void BlobBinding::unbind()
{
    if (!m_tool)
        return;
    commit();
    m_frame = nullptr;
    m_field = -1;
    m_value.clear();
    m_content = CellContent();
    m_inParts = false;
    m_loading = true;
    m_tool->memo->clear();
    m_tool->memo->setReadOnly(false);
    m_tool->hexView->clear();
    m_tool->jsonTree->clear();
    m_tool->picture->clear();
    m_tool->kindLabel->clear();
    m_tool->problemLabel->hide();
    m_tool->treeButton->setVisible(false);
    m_tool->loadButton->setEnabled(false);
    m_tool->saveButton->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_tool->previousPartButton, m_tool->nextPartButton, m_tool->partLabel})
        w->hide();
    m_tool->showView(BlobTool::View::Memo);
    m_loading = false;
}

// The part size follows the view shown: 64 KiB in Hex, 1 MiB otherwise, with ceiling division. A
// 2.5 MiB value gives 3 text parts or 40 hex parts.
qsizetype BlobBinding::partCount() const
{
    if (!m_inParts)
        return 1;
    const qsizetype part = m_tool->view() == BlobTool::View::Hex ? kHexPart : kTextPart;
    return (m_value.size() + part - 1) / part;
}

void BlobBinding::show()
{
    m_tool->problemLabel->hide();
    m_tool->treeButton->setVisible(m_content.kind == CellContentKind::Json);
    m_tool->treeButton->setChecked(false);
    m_inParts = m_value.size() > kLargeValue;
    m_part = 0;
    const QString size = Bytes(m_value.size());
    // Image and Bytes finish in their own views; every other kind goes on to the memo.
    switch (m_content.kind) {
    case CellContentKind::Image:
        showImage();
        return;
    case CellContentKind::Bytes:
        m_tool->kindLabel->setText(OwnText("Bytes, %1", "字节，%1").arg(size));
        showHex(QString());
        return;
    case CellContentKind::Json:
        m_tool->kindLabel->setText(OwnText("JSON, %1", "JSON，%1").arg(size));
        break;
    case CellContentKind::InvalidJson:
        m_tool->kindLabel->setText(OwnText("Text, %1", "文本，%1").arg(size));
        m_tool->problemLabel->setText(m_content.error);
        m_tool->problemLabel->show();
        break;
    case CellContentKind::Xml:
        m_tool->kindLabel->setText(OwnText("XML, %1", "XML，%1").arg(size));
        break;
    case CellContentKind::Text:
        m_tool->kindLabel->setText(OwnText("Text, %1", "文本，%1").arg(size));
        break;
    case CellContentKind::Empty:
        break;
    }
    m_tool->showView(BlobTool::View::Memo);
    // A value large enough to need parts is shown from its first part instead of as a whole.
    if (m_inParts) {
        showPart(0);
        return;
    }
    m_loading = true;
    // A byte field holding text is shown as its text, and stays bytes when written back.
    const bool formatted = m_content.kind == CellContentKind::Json || m_content.kind == CellContentKind::Xml;
    m_tool->memo->setPlainText(formatted ? m_content.formatted : QString::fromUtf8(m_value));
    // The memo is read-only for byte fields, with no frame bound, or when the dataset refuses
    // changes.
    m_tool->memo->setReadOnly(m_bytesField || !m_frame || !m_frame->result().canModify());
    // The cursor moves to the JSON error offset, clamped one below characterCount, which also
    // counts the document's final separator.
    if (m_content.kind == CellContentKind::InvalidJson && m_content.errorOffset >= 0) {
        QTextCursor at = m_tool->memo->textCursor();
        at.setPosition(std::min(m_content.errorOffset, int(m_tool->memo->document()->characterCount()) - 1));
        m_tool->memo->setTextCursor(at);
    }
    m_loading = false;
    // Only a record whose value read as Empty gets past this check. The memo then shows the
    // current record's edit text for the field, with m_loading set so the fill is not taken as an
    // edit.
    if (!m_frame || m_frame->result().recordCount() == 0 || m_content.kind != CellContentKind::Empty)
        return;
    // Numbers, dates and the like: their edit text.
    m_loading = true;
    m_tool->memo->setPlainText(m_frame->result().editText(m_field));
    m_loading = false;
}

void BlobBinding::showPart(qsizetype part)
{
    // Nothing happens unless the value is in parts and part lies in 0..partCount()-1.
    if (!m_inParts || part < 0 || part >= partCount())
        return;
    m_part = part;
    const bool hex = m_tool->view() == BlobTool::View::Hex;
    const qsizetype size = hex ? kHexPart : kTextPart;
    m_loading = true;
    if (hex) {
        // Part 2 in hex starts at byte 2 × 65536 = 131072.
        m_tool->hexView->setPlainText(HexDump(m_value, part * size, size));
    } else {
        // (a part may cut a character in two: its bytes show as replacement characters)
        m_tool->memo->setPlainText(QString::fromUtf8(m_value.mid(part * size, size)));
        // commit writes the memo's whole text as the field, so a single part must not be editable.
        m_tool->memo->setReadOnly(true);
    }
    m_loading = false;
    m_tool->partLabel->setText(OwnText("Part %1 of %2", "第 %1 部分，共 %2 部分").arg(part + 1).arg(partCount()));
    for (QWidget* w : std::initializer_list<QWidget*>{m_tool->previousPartButton, m_tool->nextPartButton, m_tool->partLabel})
        w->show();
    m_tool->previousPartButton->setEnabled(part > 0);
    m_tool->nextPartButton->setEnabled(part + 1 < partCount());
    m_tool->problemLabel->setText(OwnText("A value this large is shown a part at a time and cannot be edited here.",
                                          "如此大的值分部分显示，不能在此编辑。"));
    m_tool->problemLabel->show();
}

void BlobBinding::showJsonTree()
{
    m_tool->jsonTree->clear();
    // The raw bytes are parsed again here. Any document that is not an object is walked as an
    // array, and for such a document array() gives no elements.
    const QJsonDocument doc = QJsonDocument::fromJson(m_value);
    int items = 0;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        for (auto it = o.begin(); it != o.end(); ++it)
            AddJson(nullptr, m_tool->jsonTree, it.key(), it.value(), items);
    } else {
        const QJsonArray a = doc.array();
        for (qsizetype i = 0; i < a.size(); ++i)
            AddJson(nullptr, m_tool->jsonTree, QString::number(i), a[i], items);
    }
    // items goes past the limit only when AddJson dropped values.
    if (items > kMaxTreeItems) {
        m_tool->problemLabel->setText(OwnText("The tree shows the first %1 values; the text shows all.", "树中只显示前 %1 个值；文本中显示全部。")
                                          .arg(QLocale(QLocale::English).toString(kMaxTreeItems)));
        m_tool->problemLabel->show();
    }
    // Only the top level is expanded, so a large document opens quickly.
    m_tool->jsonTree->expandToDepth(0);
    m_tool->showView(BlobTool::View::JsonTree);
}

void BlobBinding::showImage()
{
    // reader.size() reads only the header, so the pixel limit is checked before any decoding. A
    // 20000 × 20000 picture has 400,000,000 pixels, over 268,435,456, and goes to hex. An invalid
    // size skips the check and the image is read.
    QBuffer buffer(&m_value);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QString format = m_content.imageFormat.toUpper();
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        m_tool->kindLabel->setText(OwnText("%1 image, %2 × %3, %4", "%1 图像，%2 × %3，%4")
                                       .arg(format).arg(size.width()).arg(size.height()).arg(Bytes(m_value.size())));
        showHex(OwnText("The image is too large to show (%1 × %2 pixels); its bytes are shown instead.",
                        "图像太大，无法显示（%1 × %2 像素）；改为显示其字节。")
                    .arg(size.width())
                    .arg(size.height()));
        return;
    }
    const QImage image = reader.read();
    // Bytes that fail to decode fall back to hex, with the reader's error as the reason.
    if (image.isNull()) {
        m_tool->kindLabel->setText(OwnText("Bytes, %1", "字节，%1").arg(Bytes(m_value.size())));
        showHex(OwnText("The bytes look like a %1 image but do not decode (%2); they are shown as they are.",
                        "这些字节看似 %1 图像，但无法解码（%2）；按原样显示。")
                    .arg(format, reader.errorString()));
        return;
    }
    m_tool->kindLabel->setText(OwnText("%1 image, %2 × %3, %4", "%1 图像，%2 × %3，%4")
                                   .arg(format).arg(image.width()).arg(image.height()).arg(Bytes(m_value.size())));
    m_tool->showView(BlobTool::View::Picture);
    // A picture larger than the panel is scaled down to it (the panel's own size: the picture's
    // area is laid out only once shown).
    QPixmap pixmap = QPixmap::fromImage(image);
    // A 24 × 64 pixel margin is kept. A 424 × 364 panel gives a 400 × 300 room, and an 800 × 400
    // image scales to 400 × 200. Rooms of 20 pixels or less leave the picture unscaled.
    const QSize room = m_tool->size() - QSize(24, 64);
    if (room.width() > 20 && room.height() > 20 && (pixmap.width() > room.width() || pixmap.height() > room.height()))
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_tool->picture->setPixmap(pixmap);
}

void BlobBinding::showHex(const QString& why)
{
    // The view switches first because showPart picks its part size from the current view, so a
    // large value is cut into hex parts.
    m_tool->showView(BlobTool::View::Hex);
    if (!why.isEmpty()) {
        m_tool->problemLabel->setText(why);
        m_tool->problemLabel->show();
    }
    if (m_inParts) {
        showPart(0);
        return;
    }
    m_tool->hexView->setPlainText(HexDump(m_value));
}

// Runs apply under RunGuarded and then posts if the dataset was left in Edit state. After
// RunGuarded returns, the row is refreshed so the grid shows what the dataset holds.
void BlobBinding::write(const std::function<void()>& apply)
{
    ResultWindow* frame = m_frame;
    RunGuarded([&] {
        Dataset& d = frame->result();
        if (!d.isOpen() || d.recordCount() == 0)
            return;
        apply();
        if (d.state() == Dataset::State::Edit)
            frame->controller().post();
    });
    frame->resultModel()->refreshRow(int(frame->result().recNo() - 1));
}

void BlobBinding::commit()
{
    if (!m_dirty || !m_frame || !m_tool)
        return;
    // The flag is cleared before the checks, so a refused value is not raised again on the next
    // focus loss. A text equal to the field's edit text writes nothing.
    m_dirty = false;
    const int field = m_field;
    const QString text = m_tool->memo->toPlainText();
    const Dataset& d = m_frame->result();
    if (!d.isOpen() || d.recordCount() == 0 || d.editText(field) == text)
        return;
    const bool heldJson = m_content.kind == CellContentKind::Json || m_content.kind == CellContentKind::InvalidJson;
    // The check covers JSON columns and values that were JSON when shown. A JSON column refuses
    // invalid text; otherwise the user confirms. The reason given is InspectCell's message when it
    // has one, else the parser's.
    if (d.field(field).column.json || heldJson) {
        QJsonParseError error;
        QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            const CellContent checked = InspectCell(text.toUtf8(), false);
            const QString why = checked.error.isEmpty() ? error.errorString() : checked.error;
            if (d.field(field).column.json) {
                ShowWarning(OwnText("The value was not written: %1 holds JSON only. %2", "未写入此值：%1 只能保存 JSON。%2")
                                .arg(d.field(field).column.name, why));
                return;
            }
            if (!AskConfirm(OwnText("The new value of %1 is no longer valid JSON. %2\nWrite it anyway?",
                                    "%1 的新值不再是有效的 JSON。%2\n仍然写入吗？")
                                .arg(d.field(field).column.name, why)))
                return;
        }
    }
    write([&] { m_frame->result().setFieldText(field, text); });
}

void BlobBinding::loadFile(const QString& path, std::function<void(bool loaded)> done)
{
    const auto finish = [&done](bool loaded) {
        if (done)
            done(loaded);
    };
    // With no cell bound, done receives false at once.
    if (!m_frame || m_field < 0) {
        finish(false);
        return;
    }
    // Any pending memo edit is written before the file's value replaces it.
    commit();
    // The file is read on the panel's task worker; the value is checked and written here, for
    // the cell that was shown when the load began.
    auto bytes = std::make_shared<QByteArray>();
    auto error = std::make_shared<QString>();
    // The shared pointers carry the worker's bytes or error into the completion. The memory limit
    // is taken when the load starts.
    m_files->post(
        [path, bytes, error, limit = qint64(FetchMemoryBudget())](const std::atomic<bool>&) {
            try {
                *bytes = ReadCellFile(path, limit);
            } catch (const AppError& e) {
                *error = e.message();
            }
        },
        [this, path, bytes, error, frame = QPointer<ResultWindow>(m_frame), field = m_field, done = std::move(done)] {
            bool loaded = false;
            try {
                if (!error->isEmpty())
                    throw AppError(*error);
                // frame is a QPointer, so it is null once the window is gone. Comparing it and the
                // field with the current binding keeps a file read for one cell out of another.
                if (!frame || frame != m_frame || field != m_field)
                    throw AppError(OwnText("The cell changed while %1 was read; nothing was loaded.",
                                           "读取 %1 时单元格已改变；没有载入任何内容。")
                                       .arg(path));
                storeLoaded(path, *bytes);
                loaded = true;
            } catch (const AppError& e) {
                ShowWarning(e.message());
            }
            if (done)
                done(loaded);
        });
}

// Text fields take only valid UTF-8 and JSON columns only parseable JSON, while binary fields take
// any bytes. Failures throw AppError, which loadFile's completion shows as a warning. The closing
// bind re-reads the cell, so the panel shows the stored value.
void BlobBinding::storeLoaded(const QString& path, const QByteArray& bytes)
{
    const FieldInfo& f = m_frame->result().field(m_field);
    if (f.storage != Storage::Binary) {
        if (!IsValidUtf8(bytes))
            throw AppError(OwnText("%1 is not valid UTF-8 text: it can be loaded only into a field of bytes, and %2 holds text.",
                                   "%1 不是有效的 UTF-8 文本：只能载入字节字段，而 %2 保存的是文本。")
                               .arg(path, f.column.name));
        if (f.column.json && QJsonDocument::fromJson(bytes).isNull())
            throw AppError(OwnText("%1 is not valid JSON, and %2 holds JSON only.", "%1 不是有效的 JSON，而 %2 只能保存 JSON。")
                               .arg(path, f.column.name));
    }
    if (!m_frame->result().canModify())
        throw AppError(m_frame->result().readOnlyReason());
    const int field = m_field;
    ResultWindow* frame = m_frame;
    write([&] {
        if (f.storage == Storage::Binary)
            frame->result().setFieldValue(field, CellValue::Bytes(bytes.toStdString()));
        else
            frame->result().setFieldText(field, QString::fromUtf8(bytes));
    });
    bind(frame, field);
}

void BlobBinding::saveFile(const QString& path, std::function<void(bool saved)> done)
{
    if (!m_frame || m_field < 0) {
        if (done)
            done(false);
        return;
    }
    auto error = std::make_shared<QString>();
    m_files->post(
        [path, bytes = m_value, error](const std::atomic<bool>&) {
            try {
                WriteCellFile(path, bytes);
            } catch (const AppError& e) {
                *error = e.message();
            }
        },
        [error, done = std::move(done)] {
            if (!error->isEmpty())
                ShowWarning(*error);
            if (done)
                done(error->isEmpty());
        });
}

// Focus leaving the memo commits the edit. Returning false lets the event still reach the memo.
bool BlobBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tool && watched == m_tool->memo && event->type() == QEvent::FocusOut)
        commit();
    return false;
}
