#pragma once
// The ETL object model: the two sides of a transfer (EtlSide), a transfer with its link
// and field mappings (EtlTransfer), a list of field mappings (EtlMappingList) and one
// mapping (EtlFieldMapping). Lists that several objects share are held by shared pointers, so
// nothing dangles whatever is freed first.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

struct EtlFieldMapping {
    QString TargetField;
    QString SourceField;
    QString Expression;
};
using EtlFieldMappingPtr = std::shared_ptr<EtlFieldMapping>;

struct EtlSide {
    std::uint8_t TypeCode = 0;
    std::uint8_t Flag1 = 0;
    QString DatabaseName;
    QString TableName;
    std::uint8_t Flag2 = 0;
    std::int32_t Number = 0;
    std::shared_ptr<QStringList> ObjectFields = std::make_shared<QStringList>();
};

class EtlMappingList {
public:
    EtlMappingList(const EtlSide& source, const EtlSide& target);

    std::vector<EtlFieldMappingPtr> AllItems;
    std::vector<EtlFieldMappingPtr> DirectItems;       // blank Expression
    std::vector<EtlFieldMappingPtr> ExpressionItems;   // any other Expression
    std::vector<EtlFieldMappingPtr> SpareItems;        // never filled
    QString name;                               // the target's table name
    std::shared_ptr<QStringList> TargetObjectFields;   // the target's own list
    QStringList TargetFieldNames;
    QStringList SourceFieldNames;

    void Add(const QString& targetField, const QString& sourceField, const QString& expression);
    [[nodiscard]] int Count() const { return int(AllItems.size()); }
    [[nodiscard]] int DirectCount() const { return int(DirectItems.size()); }
    // Throws std::out_of_range for an index outside the list.
    [[nodiscard]] const EtlFieldMapping& DirectItem(int index) const;
};

class EtlTransfer {
public:
    EtlTransfer(std::shared_ptr<EtlSide> source, std::shared_ptr<EtlSide> target);

    std::shared_ptr<EtlSide> Source;
    std::shared_ptr<EtlSide> Target;
    EtlMappingList LinkMappings;
    EtlMappingList FieldMappings;
    std::uint8_t Flag1 = 0;
    std::int32_t Number = 100;
};

// The panel's demonstration transfer: pubs.a to pubs.b with two crossing links.
[[nodiscard]] std::unique_ptr<EtlTransfer> DemonstrationConnection();
