#pragma once
// The ETL object model: the two sides of a transfer (TETLObject), a transfer with its link
// and field mappings (TETLConnection), a list of field mappings (TETLMappings) and one
// mapping (TETLField). Lists that several objects share are held by shared pointers, so
// nothing dangles whatever is freed first.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

struct TETLField {
    QString TargetField;
    QString SourceField;
    QString Expression;
};
using ETLFieldPtr = std::shared_ptr<TETLField>;

struct TETLObject {
    std::uint8_t TypeCode = 0;
    std::uint8_t Flag1 = 0;
    QString DatabaseName;
    QString TableName;
    std::uint8_t Flag2 = 0;
    std::int32_t Number = 0;
    std::shared_ptr<QStringList> ObjectFields = std::make_shared<QStringList>();
};

class TETLMappings {
public:
    TETLMappings(const TETLObject& source, const TETLObject& target);

    std::vector<ETLFieldPtr> AllItems;
    std::vector<ETLFieldPtr> DirectItems;       // blank Expression
    std::vector<ETLFieldPtr> ExpressionItems;   // any other Expression
    std::vector<ETLFieldPtr> SpareItems;        // never filled
    QString Name;                               // the target's table name
    std::shared_ptr<QStringList> TargetObjectFields;   // the target's own list
    QStringList TargetFieldNames;
    QStringList SourceFieldNames;

    void Add(const QString& targetField, const QString& sourceField, const QString& expression);
    [[nodiscard]] int Count() const { return int(AllItems.size()); }
    [[nodiscard]] int DirectCount() const { return int(DirectItems.size()); }
    // Throws std::out_of_range for an index outside the list.
    [[nodiscard]] const TETLField& DirectItem(int index) const;
};

class TETLConnection {
public:
    TETLConnection(std::shared_ptr<TETLObject> source, std::shared_ptr<TETLObject> target);

    std::shared_ptr<TETLObject> Source;
    std::shared_ptr<TETLObject> Target;
    TETLMappings LinkMappings;
    TETLMappings FieldMappings;
    std::uint8_t Flag1 = 0;
    std::int32_t Number = 100;
};

// The panel's demonstration transfer: pubs.a to pubs.b with two crossing links.
[[nodiscard]] std::unique_ptr<TETLConnection> DemonstrationConnection();
