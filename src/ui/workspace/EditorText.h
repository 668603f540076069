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
