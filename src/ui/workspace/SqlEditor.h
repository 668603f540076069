#pragma once
// The SQL editors: QScintilla with an SQL lexer, a monospace font, no margins,
// key words blue, numbers and strings red.
class QsciScintilla;
class QWidget;
class QString;

[[nodiscard]] QsciScintilla* CreateSqlEditor(const QString& objectName, bool readOnly, QWidget* parent);
