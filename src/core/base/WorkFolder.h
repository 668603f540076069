#pragma once
// The shared paths of the working folder. WorkFolder is formed first; the prefix and the
// configuration path are formed once the embedded files are in place. Until then they are empty,
// and everything that needs them (language lookup, configuration access) falls back to defaults.
#include <QString>

[[nodiscard]] QString WorkFolder();
[[nodiscard]] QString WorkFolderPrefix();
[[nodiscard]] QString OptionFilePath();

// $XDG_DATA_HOME/Qorvane (usually ~/.local/share/Qorvane), no trailing slash.
void FormWorkFolder();
// WorkFolder + "/" and WorkFolder + "/option.xml".
void FormSharedPaths();
// Forgets all three; for tests that start the program more than once.
void ResetSharedPaths();
