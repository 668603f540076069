/*
 * Holds three path strings that are formed in two steps and cleared together; the getters return
 * them as they stand, empty until formed.
 */
#include "base/WorkFolder.h"

#include <QStandardPaths>

namespace {
QString g_workFolder;
QString g_prefix;
QString g_optionFile;
}

QString WorkFolder() { return g_workFolder; }
QString WorkFolderPrefix() { return g_prefix; }
QString OptionFilePath() { return g_optionFile; }

void FormWorkFolder()
{
    g_workFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Qorvane";
}

// These are built from the current folder string, so FormWorkFolder must run first.
void FormSharedPaths()
{
    g_prefix = g_workFolder + "/";
    g_optionFile = g_workFolder + "/option.xml";
}

void ResetSharedPaths()
{
    g_workFolder.clear();
    g_prefix.clear();
    g_optionFile.clear();
}
