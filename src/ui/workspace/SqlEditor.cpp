/*
 * Builds the SQL editor widgets: a QScintilla editor whose lexer swaps the primary key word list
 * for a fixed Transact-SQL list, with one monospace font for all styles, blue key words, red
 * numbers and strings, and no margins. The lexer subclass only overrides the key word lookup and
 * leaves all other sets to QsciLexerSQL.
 */
#include "workspace/SqlEditor.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QFontDatabase>

namespace {
// The SQL lexer with the key words of the SQL Server 2000 dialect.
class TransactSqlLexer : public QsciLexerSQL {
public:
    using QsciLexerSQL::QsciLexerSQL;
    const char* keywords(int set) const override
    {
        // Set 1 feeds the lexer's Keyword style. Every other set, including the user sets coloured
        // below, keeps the base lexer's list.
        if (set != 1)
            return QsciLexerSQL::keywords(set);
        return "add all alter and any as asc authorization backup begin between break browse bulk by cascade case "
               "check checkpoint close clustered coalesce collate column commit compute constraint contains "
               "containstable continue convert create cross current current_date current_time current_timestamp "
               "current_user cursor database dbcc deallocate declare default delete deny desc disk distinct "
               "distributed double drop dummy dump else end errlvl escape except exec execute exists exit fetch "
               "file fillfactor for foreign freetext freetexttable from full function goto grant group having "
               "holdlock identity identity_insert identitycol if in index inner insert intersect into is join "
               "key kill left like lineno load national nocheck nonclustered not null nullif of off offsets on "
               "open opendatasource openquery openrowset openxml option or order outer over percent plan "
               "precision primary print proc procedure public raiserror read readtext reconfigure references "
               "replication restore restrict return revoke right rollback rowcount rowguidcol rule save schema "
               "select session_user set setuser shutdown some statistics system_user table textsize then to top "
               "tran transaction trigger truncate tsequal union unique update updatetext use user values varying "
               "view waitfor when where while with writetext "
               "bigint binary bit char datetime decimal float image int money nchar ntext numeric nvarchar real "
               "smalldatetime smallint smallmoney sql_variant text timestamp tinyint uniqueidentifier varbinary "
               "varchar";
    }
};

QFont editorFont()
{
    // The preferred face is used only when it is installed; otherwise the platform's fixed-pitch
    // system font takes its place.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size is set after the fallback, so both paths end at 10 points.
    font.setPointSize(10);
    return font;
}
}

QsciScintilla* CreateSqlEditor(const QString& objectName, bool readOnly, QWidget* parent)
{
    auto* editor = new QsciScintilla(parent);
    editor->setObjectName(objectName);
    // The lexer is parented to the editor, so it is deleted with it.
    auto* lexer = new TransactSqlLexer(editor);
    const QFont font = editorFont();
    // The default font covers styles added later, and setFont without a style applies the font to
    // every existing style, so bold or italic style defaults cannot change widths.
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    // KeywordSet5 and KeywordSet6 are the lexer's user key word sets; they get the same colour as
    // the built-in key words.
    for (int style : {QsciLexerSQL::Keyword, QsciLexerSQL::KeywordSet5, QsciLexerSQL::KeywordSet6})
        lexer->setColor(Qt::blue, style);
    for (int style : {QsciLexerSQL::Number, QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString})
        lexer->setColor(Qt::red, style);
    editor->setLexer(lexer);
    editor->setFont(font);
    // Zeroing the widths of margins 0 to 4 hides line numbers, symbols and folding, leaving only
    // text.
    for (int margin = 0; margin < 5; ++margin)
        editor->setMarginWidth(margin, 0);
    // The document is held as UTF-8, so non-ASCII text is kept instead of being narrowed to
    // Latin-1.
    editor->setUtf8(true);
    editor->setReadOnly(readOnly);
    return editor;
}
