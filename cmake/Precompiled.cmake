# Headers most files of a target include, compiled once per target instead of once per file: the
# Qt and standard headers make up most of what each file's compilation parses. Test programs reuse
# the header their support library compiled.
option(KESTRINE_PCH "Precompile the Qt and standard headers most files include" ON)

set(KESTRINE_CORE_PCH
    <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QRegularExpression> <QString>
    <QStringList> <QVariant> <algorithm> <functional> <memory> <mutex> <optional> <string> <vector>)
set(KESTRINE_UI_PCH ${KESTRINE_CORE_PCH}
    <QAction> <QApplication> <QComboBox> <QDialog> <QHeaderView> <QHBoxLayout> <QLabel> <QLineEdit>
    <QListWidget> <QMenu> <QPainter> <QPointer> <QPushButton> <QTableView> <QTimer> <QTreeWidget>
    <QVBoxLayout> <QWidget> <Qsci/qsciscintilla.h>)
set(KESTRINE_TEST_PCH <QSignalSpy> <QTest>)

# kestrine_precompile(<target> <header>...)
function(kestrine_precompile target)
  if(KESTRINE_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# kestrine_reuse_precompiled(<target> <target whose header it takes>)
function(kestrine_reuse_precompiled target from)
  if(KESTRINE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# The libraries' files compiled in batches of a few to a unit: the headers they share are parsed
# once per batch. A name a file keeps to itself (an anonymous namespace) must not be given twice
# in one library, since files of one batch share a unit.
option(KESTRINE_UNITY "Compile the libraries' files in batches (unity build)" ON)

# kestrine_unity(<target>)
function(kestrine_unity target)
  if(KESTRINE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
