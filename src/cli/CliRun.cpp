#include "CliRun.h"

#include "base/ErrorHandler.h"
#include "base/WorkFolder.h"
#include "config/SavedConnections.h"
#include "config/TemplateCatalogue.h"
#include "dataset/Dataset.h"
#include "db/Connection.h"
#include "db/OpenConnection.h"
#include "export/DatasetTable.h"
#include "export/TableExport.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {
void PrintError(const QString& text)
{
    std::fprintf(stderr, "kestrine-cli: %s\n", text.trimmed().toUtf8().constData());
}

// The working folder's paths, formed without creating or writing anything. False (and why on
// standard error) when there is no configuration to read.
bool FormReadOnlyPaths()
{
    FormWorkFolder();
    const QString option = WorkFolder() + QStringLiteral("/option.xml");
    if (!QFileInfo(option).isFile()) {
        PrintError(QStringLiteral("no saved connections: %1 does not exist (start the workbench once)").arg(option));
        return false;
    }
    FormSharedPaths();
    return true;
}

// The saved connection of that name; a name saved under several types is ambiguous.
ConnectionInfoPtr FindSavedConnection(const QString& name)
{
    ConnectionInfoPtr found;
    QStringList types;
    for (const QString& type : ListDatabaseTypes())
        for (const ConnectionInfoPtr& info : ListConnections(type))
            if (info->Name == name) {
                if (!found)
                    found = info;
                types << type;
            }
    if (!found)
        PrintError(QStringLiteral("no saved connection is named \"%1\" (kestrine-cli connections lists them)").arg(name));
    else if (types.size() > 1) {
        PrintError(QStringLiteral("several saved connections are named \"%1\" (types: %2)").arg(name, types.join(u", ")));
        return nullptr;
    }
    return found;
}

std::unique_ptr<Connection> Connect(const CliArguments& args)
{
    if (!args.connectionName.isEmpty()) {
        if (!FormReadOnlyPaths())
            return nullptr;
        const ConnectionInfoPtr info = FindSavedConnection(args.connectionName);
        if (!info)
            return nullptr;
        // Resolves the placeholders as the workbench does; a failure is shown on standard error.
        std::unique_ptr<Connection> connection = OpenConnection(*info);
        return connection->isOpen() ? std::move(connection) : nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->open(args.connectionString);
    return connection;
}

void WriteToStandardOutput(ExportFormat format, const TableSource& table)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        throw std::runtime_error("standard output cannot be written");
    switch (format) {
    case ExportFormat::Text: WriteText(out, table); break;
    case ExportFormat::Csv: WriteCsv(out, table, false); break;
    case ExportFormat::Html: WriteHtml(out, table); break;
    case ExportFormat::Rtf: WriteRtf(out, table); break;
    case ExportFormat::Xls:
    case ExportFormat::Xlsx: break;   // refused when the arguments were read
    }
    out.flush();
}
}   // namespace

int ListSavedConnections()
{
    if (!FormReadOnlyPaths())
        return 1;
    bool ok = RunGuarded([] {
        for (const QString& type : ListDatabaseTypes())
            for (const ConnectionInfoPtr& info : ListConnections(type))
                std::printf("%s\t%s\n", info->Name.toUtf8().constData(), type.toUtf8().constData());
    });
    return ok ? 0 : 1;
}

int RunStatement(const CliArguments& args)
{
    try {
        const std::unique_ptr<Connection> connection = Connect(args);
        if (!connection)
            return 1;
        Dataset result;
        if (!result.open(*connection, args.sql)) {
            std::printf("%lld rows affected\n", static_cast<long long>(result.affectedRows()));
            return 0;
        }
        const DatasetTable table(result);
        if (args.output.isEmpty())
            WriteToStandardOutput(args.format, table);
        else if (const QString cut = ExportReportText(SaveTable(args.output, args.format, table)); !cut.isEmpty())
            PrintError(cut);
        return 0;
    } catch (const std::exception& error) {
        PrintError(ErrorMessage(error));
        return 1;
    }
}
