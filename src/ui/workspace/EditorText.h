#pragma once
// The texts of the SQL editor as the commands use them.
#include <QString>

class QsciScintilla;

// Lines joined by CR LF, no line end after the last.
[[nodiscard]] QString WholeText(const QsciScintilla* editor);
// Every line followed by CR LF.
[[nodiscard]] QString LinesText(const QsciScintilla* editor);
[[nodiscard]] QString SelectedText(const QsciScintilla* editor);
// Empty after removing leading and trailing blanks and control characters.
[[nodiscard]] bool IsBlank(const QString& text);
// Puts `text` at the top of the editor, as its first line or lines.
void InsertAtTop(QsciScintilla* editor, const QString& text);
// Puts a statement on lines of its own at the cursor (before the cursor's line when the cursor
// is at its start, else after it) and selects it, so running the selection runs it alone. One
// undo step.
void InsertStatementAtCursor(QsciScintilla* editor, const QString& statement);
