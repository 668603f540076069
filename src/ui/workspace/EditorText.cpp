#include "workspace/EditorText.h"

#include <Qsci/qsciscintilla.h>
#include <QStringList>

namespace {
QStringList Lines(const QsciScintilla* editor)
{
    QString text = editor->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();   // a line end after the last line starts no line of its own
    return lines;
}
}   // namespace

QString WholeText(const QsciScintilla* editor)
{
    if (editor->text().isEmpty())
        return {};
    return Lines(editor).join(QStringLiteral("\r\n"));
}

QString LinesText(const QsciScintilla* editor)
{
    if (editor->text().isEmpty())
        return {};
    QString out;
    for (const QString& line : Lines(editor))
        out += line + QStringLiteral("\r\n");
    return out;
}

QString SelectedText(const QsciScintilla* editor)
{
    return editor->selectedText();
}

bool IsBlank(const QString& text)
{
    for (const QChar c : text)
        if (c > u' ')
            return false;
    return true;
}

void InsertAtTop(QsciScintilla* editor, const QString& text)
{
    QString block = text;
    if (!block.endsWith(u'\n'))
        block += QStringLiteral("\r\n");
    editor->insertAt(block, 0, 0);
}
