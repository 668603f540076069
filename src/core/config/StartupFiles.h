#pragma once
// What start-up and shutdown do with the working folder, apart from any window.
#include <QString>

// Makes sure WorkFolder() exists (owner-only when created). Returns the reason when it
// cannot be created, else the empty text.
[[nodiscard]] QString PrepareWorkFolder();

// Writes option.xml from the resource when it is missing, and both language tables always.
void WriteEmbeddedFiles();

// The scratch text of the SQL editor, "Log_Qorvane.txt" in the working folder: lines ended
// by CR LF, UTF-8.
[[nodiscard]] QString ScratchFilePath();
// The editor text stored in the scratch file, or nullopt-like empty when there is no file.
// Throws AppError when the file exists but cannot be read.
[[nodiscard]] bool ScratchFileExists();
[[nodiscard]] QString LoadScratchText();
// Throws AppError when the file cannot be written.
void SaveScratchText(const QString& editorText);

// Lines <-> file bytes: every line ends in CR LF; a final line end adds no empty line.
[[nodiscard]] QByteArray EncodeScratchLines(const QString& editorText);
[[nodiscard]] QString DecodeScratchLines(const QByteArray& bytes);
