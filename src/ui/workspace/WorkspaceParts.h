#pragma once
// The parts of the main window that result windows write to while they are active.
class QLabel;
class BlobBinding;
class MainCommands;
class MainStatusBar;
class QComboBox;
class QListWidget;
class QsciScintilla;

struct WorkspaceParts {
    MainStatusBar* status = nullptr;
    QsciScintilla* editor = nullptr;    // "SynEdit1"
    QLabel* editorTarget = nullptr;     // "EditorConnectionLabel": where the editor's statements run
    QsciScintilla* output = nullptr;    // "SynEdit2"
    QListWidget* fieldList = nullptr;   // "CheckListBox1"
    QComboBox* address = nullptr;       // "dxBarCombo1"
    BlobBinding* blob = nullptr;
    const MainCommands* commands = nullptr;
};
