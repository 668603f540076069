#pragma once
// Binds the BLOB tool's memo to the current field of the active result: it shows the value,
// and what the user types there is written to that field when the memo loses the focus.
#include <QObject>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class ResultWindow;

class BlobBinding : public QObject {
    Q_OBJECT
public:
    BlobBinding(QPlainTextEdit* memo, QLabel* picture, QObject* parent);

    void bind(ResultWindow* frame, int field);
    void unbind();
    [[nodiscard]] ResultWindow* frame() const { return m_frame; }
    [[nodiscard]] int field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit();
    QPlainTextEdit* m_memo;
    QLabel* m_picture;
    QPointer<ResultWindow> m_frame;
    int m_field = -1;
    bool m_loading = false;
    bool m_dirty = false;
};
