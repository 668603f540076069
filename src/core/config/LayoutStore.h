#pragma once
// The window layout kept between runs, in a file of its own in the working folder
// ("Qorvane_Layout.json"), never in option.xml: the main window's geometry and dock state, the
// states of its two inner dock sites, and the column widths the user gave result grids, by
// statement (the most recent kRememberedStatements).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

struct StoredLayout {
    QByteArray windowGeometry;
    QByteArray windowState;
    QByteArray workspaceState;
    QByteArray lowerState;
    QList<QPair<QString, QList<int>>> columnWidths;   // oldest first
};

constexpr int kRememberedStatements = 200;

[[nodiscard]] QString LayoutFilePath();
// Nothing when there is no file or it cannot be read as one (it is then left alone).
[[nodiscard]] std::optional<StoredLayout> LoadLayout();
// Throws AppError when the file cannot be written.
void SaveLayout(const StoredLayout& layout);
void RemoveLayout();
