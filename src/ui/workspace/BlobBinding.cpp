#include "workspace/BlobBinding.h"

#include "lang/ErrorHandler.h"
#include "dataset/Dataset.h"
#include "workspace/ResultWindow.h"
#include "workspace/ResultModel.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>

BlobBinding::BlobBinding(QPlainTextEdit* memo, QLabel* picture, QObject* parent)
    : QObject(parent), m_memo(memo), m_picture(picture)
{
    memo->installEventFilter(this);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading && m_frame)
            m_dirty = true;
    });
}

void BlobBinding::bind(ResultWindow* frame, int field)
{
    unbind();
    m_picture->hide();
    m_memo->show();
    m_frame = frame;
    m_field = field;
    m_loading = true;
    const Dataset& d = frame->result();
    const bool hasValue = d.isOpen() && d.recordCount() > 0;
    m_memo->setPlainText(hasValue ? d.editText(field) : QString());
    // NULL shows as a greyed "NULL", apart from an empty text.
    m_memo->setPlaceholderText(hasValue && d.isNull(d.recNo() - 1, field) ? QStringLiteral("NULL") : QString());
    m_loading = false;
}

void BlobBinding::unbind()
{
    commit();
    m_frame = nullptr;
    m_field = -1;
    m_loading = true;
    m_memo->clear();
    m_loading = false;
}

void BlobBinding::commit()
{
    if (!m_dirty || !m_frame)
        return;
    m_dirty = false;
    ResultWindow* frame = m_frame;
    const int field = m_field;
    const QString text = m_memo->toPlainText();
    RunGuarded([&] {
        Dataset& d = frame->result();
        if (!d.isOpen() || d.recordCount() == 0 || d.editText(field) == text)
            return;
        d.setFieldText(field, text);
        if (d.state() == Dataset::State::Edit)
            frame->controller().post();
    });
    frame->resultModel()->refreshRow(int(frame->result().recNo() - 1));
}

bool BlobBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_memo && event->type() == QEvent::FocusOut)
        commit();
    return false;
}
