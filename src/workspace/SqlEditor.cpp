/*
 * Builds the QScintilla widgets used for SQL text. Each widget gets an SQL lexer with one shared
 * monospaced 10-point font, blue keywords and red numbers and strings. It also hides its margins,
 * uses UTF-8 and takes the caller's read-only flag.
 */
#include "workspace/SqlEditor.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QFontDatabase>

namespace {
QFont editorFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // Courier New is kept only when the font database lists that family; otherwise the system's
    // fixed-width font is used, and either way the size is then set to 10 points.
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}
}

QsciScintilla* CreateSqlEditor(const QString& objectName, bool readOnly, QWidget* parent)
{
    auto* editor = new QsciScintilla(parent);
    editor->setObjectName(objectName);
    auto* lexer = new QsciLexerSQL(editor);
    const QFont font = editorFont();
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    for (int style : {QsciLexerSQL::Keyword, QsciLexerSQL::KeywordSet5, QsciLexerSQL::KeywordSet6})
        lexer->setColor(Qt::blue, style);
    for (int style : {QsciLexerSQL::Number, QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString})
        lexer->setColor(Qt::red, style);
    editor->setLexer(lexer);
    editor->setFont(font);
    for (int margin = 0; margin < 5; ++margin)
        editor->setMarginWidth(margin, 0);
    editor->setUtf8(true);
    editor->setReadOnly(readOnly);
    return editor;
}
