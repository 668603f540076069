#pragma once
// The folder picker: a modal folder chooser with a title and a start folder.
#include <QString>

class QWidget;

// The folder to select when the picker opens: the start folder when it names an existing
// folder, otherwise none.
[[nodiscard]] QString FolderPickerStart(const QString& startFolder);

// True with the chosen folder in `chosen`; false on Cancel (then `chosen` is untouched).
bool PickFolder(QWidget* parent, const QString& title, const QString& startFolder, QString& chosen);
