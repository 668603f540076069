/*
 * Opens a modal chooser that lists only folders and returns the picked one with native separators.
 */
#include "dialogs/FolderPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString FolderPickerStart(const QString& startFolder)
{
    if (startFolder.isEmpty())
        return {};
    const QFileInfo info(startFolder);
    // An empty path, a file or a missing path gives an empty start folder.
    return info.isDir() ? info.absoluteFilePath() : QString();
}

bool PickFolder(QWidget* parent, const QString& title, const QString& startFolder, QString& chosen)
{
    QFileDialog dialog(parent, title, FolderPickerStart(startFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // An accepted dialog with no selection is treated like Cancel, so chosen is written only when
    // a folder came back.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = QDir::toNativeSeparators(dialog.selectedFiles().front());
    return true;
}
