#pragma once
// Binds the BLOB tool to the current field of the active result: the value is inspected
// (JSON, XML, image, bytes, text) and shown in the view that suits it; what the user types in the
// memo is written to that field when the memo loses the focus, through the grid's own edit path.
// Text that is not JSON is refused for a field of a JSON type and asked about for a text field
// that held JSON. Load and Save move the value to and from a file byte for byte.
#include "viewer/CellContent.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

class BlobTool;
class ResultWindow;
class TaskWorker;

class BlobBinding : public QObject {
    Q_OBJECT
public:
    BlobBinding(BlobTool* tool, QObject* parent);

    void bind(ResultWindow* frame, int field);
    void unbind();
    [[nodiscard]] ResultWindow* frame() const { return m_frame; }
    [[nodiscard]] int field() const { return m_field; }
    [[nodiscard]] const CellContent& content() const { return m_content; }

    // The file to load from / save to (tests answer them); default: file dialogs.
    std::function<QString()> askOpenFile;
    std::function<QString()> askSaveFile;
    // Replaces the value with the file's bytes (a text field takes only valid UTF-8); `done`
    // hears false when it was refused (the user was told why). Files are read and written on a
    // task worker of the panel's own.
    void loadFile(const QString& path, std::function<void(bool loaded)> done = {});
    void saveFile(const QString& path, std::function<void(bool saved)> done = {});
    // Shows the part of a value shown in parts (0-based).
    void showPart(qsizetype part);
    [[nodiscard]] qsizetype partCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit();
    // Checks the loaded bytes against the field and writes them to the record.
    void storeLoaded(const QString& path, const QByteArray& bytes);
    void show();
    void showJsonTree();
    void showImage();
    void showHex(const QString& why);
    // Writes `apply`'s change to the current record and posts it as the grid would.
    void write(const std::function<void()>& apply);

    BlobTool* m_tool;
    TaskWorker* m_files;   // reads and writes the files of Load and Save
    QPointer<ResultWindow> m_frame;
    int m_field = -1;
    QByteArray m_value;
    CellContent m_content;
    bool m_bytesField = false;
    bool m_inParts = false;    // shown a part at a time: too large for one view
    qsizetype m_part = 0;
    bool m_loading = false;
    bool m_dirty = false;
};
