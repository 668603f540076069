#pragma once
// The editing items of the SQL editors' context menus (undo, redo, cut, copy, paste, select
// all; copy and select all for a read-only editor), in the interface language: QScintilla's own
// menu has no Chinese translation.
class QMenu;
class QsciScintilla;

void AddEditingItems(QMenu* menu, QsciScintilla* editor);
