#pragma once
// Saving a grid area: a large one (over 100,000 records) shows a progress dialog with a Cancel
// button while it is written; a cancelled save leaves nothing under the chosen name.
#include "export/TableExport.h"

class QWidget;

inline constexpr int kExportProgressFrom = 100'000;

// The object name of the progress dialog.
inline constexpr const char* kExportProgressName = "ExportProgress";

ExportReport SaveTableShowingProgress(QWidget* parent, const QString& path, ExportFormat format,
                                      const TableSource& table);
