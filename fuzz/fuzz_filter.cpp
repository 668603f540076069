// The filter parser and evaluator over a small table of every stored kind.
#include "FuzzSupport.h"
#include "base/AppError.h"
#include "dataset/FilterEvaluator.h"
#include "dataset/FilterParser.h"

namespace {
struct Table {
    std::vector<FieldInfo> fields;
    std::vector<ColumnValues> columns;
};

FieldInfo Field(const char* name, FieldType type, Storage storage)
{
    FieldInfo f;
    f.column.name = QString::fromLatin1(name);
    f.type = type;
    f.storage = storage;
    return f;
}

const Table& Sample()
{
    static const Table table = [] {
        Table t;
        t.fields = {Field("id", FieldType::Integer, Storage::Int64), Field("name", FieldType::String, Storage::Text),
                    Field("ratio", FieldType::Float, Storage::Double), Field("price", FieldType::BCD, Storage::Decimal),
                    Field("born", FieldType::Date, Storage::Date), Field("seen", FieldType::DateTime, Storage::Timestamp),
                    Field("at", FieldType::Time, Storage::Time), Field("photo", FieldType::Blob, Storage::Binary)};
        for (const FieldInfo& f : t.fields)
            t.columns.emplace_back(f.storage);
        const char* names[] = {"Alice", "王小明", ""};
        for (int r = 0; r < 3; ++r) {
            for (std::size_t c = 0; c < t.fields.size(); ++c) {
                ColumnValues& col = t.columns[c];
                if (r == 2 && c > 0) {
                    col.appendNull();
                    continue;
                }
                if (col.holdsBytes()) {
                    const QByteArray b = c == 3 ? QByteArray("12.50") : QByteArray(names[r]);
                    col.appendBytes(b.constData(), std::size_t(b.size()));
                } else {
                    col.appendWord(std::uint64_t(r * 1000 + 7));
                }
            }
        }
        for (ColumnValues& col : t.columns)
            col.finishFetch();
        return t;
    }();
    return table;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const Table& t = Sample();
    const auto lookup = [&](const QString& name) {
        for (std::size_t i = 0; i < t.fields.size(); ++i)
            if (t.fields[i].column.name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    try {
        const auto node = ParseFilter(FuzzText(data, size), lookup);
        (void)EvaluateFilter(*node, t.fields, t.columns, 3);
    } catch (const AppError&) {
    }
    return 0;
}
