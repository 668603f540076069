/*
 * Text helpers for the SQL editor. Lines turns any mix of CR LF, CR and LF into a list of lines,
 * from which WholeText and LinesText rebuild the text with CR LF ends. The insert functions also
 * write CR LF breaks.
 */
#include "workspace/EditorText.h"

#include <Qsci/qsciscintilla.h>
#include <QStringList>

namespace {
QStringList Lines(const QsciScintilla* editor)
{
    QString text = editor->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // For example, "a\nb\n" splits into a, b and an empty string, and dropping that string leaves
    // two lines.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();   // a line end after the last line starts no line of its own
    return lines;
}
}   // namespace

QString WholeText(const QsciScintilla* editor)
{
    // Without this check an empty editor would give one empty line, and LinesText would return a
    // lone CR LF.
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
    // Any character at or below the space code, control characters included, counts as blank.
    for (const QChar c : text)
        if (c > u' ')
            return false;
    return true;
}

namespace {
// The length of a line without its line end.
int LineLength(const QsciScintilla* editor, int line)
{
    QString text = editor->text(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return int(text.size());
}
}   // namespace

void InsertStatementAtCursor(QsciScintilla* editor, const QString& statement)
{
    QString text = statement;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Trailing line ends are dropped so that breaks counts only the breaks inside the statement,
    // which fixes the selection's last line. For example, "a;\nb\n" gives breaks 1.
    while (text.endsWith(u'\n'))
        text.chop(1);
    const int breaks = int(text.count(u'\n'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    int first = line;
    editor->beginUndoAction();
    if (editor->text(line).trimmed().isEmpty()) {
        // A blank line takes the statement in its place.
        editor->setSelection(line, 0, line, LineLength(editor, line));
        editor->removeSelectedText();
        editor->insertAt(text, line, 0);
    } else if (index == 0) {
        // At a line start the statement goes in front, and the added CR LF pushes the old line
        // down.
        editor->insertAt(text + QStringLiteral("\r\n"), line, 0);
    } else {
        // Mid-line, the statement goes after the line's end, so it starts on the next line.
        editor->insertAt(QStringLiteral("\r\n") + text, line, LineLength(editor, line));
        first = line + 1;
    }
    editor->endUndoAction();
    // The caret at the statement's start, so the view scrolls to where it begins.
    editor->setSelection(first + breaks, LineLength(editor, first + breaks), first, 0);
}

void InsertAtTop(QsciScintilla* editor, const QString& text)
{
    QString block = text;
    // No break is added when the text already ends in a line feed. Either way the old first line
    // stays on a line of its own.
    if (!block.endsWith(u'\n'))
        block += QStringLiteral("\r\n");
    editor->insertAt(block, 0, 0);
}
