/*
 * Builds ETL mapping lists and transfers, and the panel's demonstration transfer. A transfer
 * constructs its two mapping lists from its sides. Each Add sorts a mapping into the direct or the
 * expression list and keeps the name lists parallel to AllItems.
 */
#include "tools/EtlObjects.h"

#include <stdexcept>

// The source side is not read. The target's field list is shared by pointer, so later changes to
// it show through TargetObjectFields.
EtlMappingList::EtlMappingList(const EtlSide&, const EtlSide& target)
    : name(target.TableName), TargetObjectFields(target.ObjectFields)
{
}

void EtlMappingList::Add(const QString& targetField, const QString& sourceField, const QString& expression)
{
    auto field = std::make_shared<EtlFieldMapping>(EtlFieldMapping{targetField, sourceField, expression});
    AllItems.push_back(field);
    TargetFieldNames << targetField;
    SourceFieldNames << sourceField;
    bool blank = true;
    // A blank expression is one whose characters are all spaces or control characters, the empty
    // string included.
    for (const QChar c : expression)
        blank = blank && c <= u' ';
    (blank ? DirectItems : ExpressionItems).push_back(field);
}

const EtlFieldMapping& EtlMappingList::DirectItem(int index) const
{
    // A negative index wraps to a huge size_t, so at() throws out_of_range for it too.
    return *DirectItems.at(std::size_t(index));
}

// Source and Target are declared before the mapping lists, so they are already set when *Source
// and *Target are read here.
EtlTransfer::EtlTransfer(std::shared_ptr<EtlSide> source, std::shared_ptr<EtlSide> target)
    : Source(std::move(source)), Target(std::move(target)), LinkMappings(*Source, *Target),
      FieldMappings(*Source, *Target)
{
}

std::unique_ptr<EtlTransfer> DemonstrationConnection()
{
    auto source = std::make_shared<EtlSide>();
    source->TypeCode = 2;
    source->Flag1 = 1;
    source->DatabaseName = QStringLiteral("pubs");
    source->TableName = QStringLiteral("a");
    source->Flag2 = 1;
    auto target = std::make_shared<EtlSide>();
    target->TypeCode = 0;
    target->Flag1 = 1;
    target->DatabaseName = QStringLiteral("pubs");
    target->TableName = QStringLiteral("b");
    target->Flag2 = 1;
    target->Number = 100;
    // Appended through the shared list, so both mapping lists see "Id" in their
    // TargetObjectFields.
    target->ObjectFields->append(QStringLiteral("Id"));
    auto connection = std::make_unique<EtlTransfer>(source, target);
    connection->Flag1 = 0;
    connection->LinkMappings.Add(QStringLiteral("Code"), QStringLiteral("Name"), QString());
    connection->LinkMappings.Add(QStringLiteral("Name"), QStringLiteral("Code"), QString());
    connection->FieldMappings.Add(QStringLiteral("Id"), QStringLiteral("Id"), QString());
    connection->FieldMappings.Add(QStringLiteral("Code"), QStringLiteral("Code"), QString());
    connection->FieldMappings.Add(QStringLiteral("Name"), QStringLiteral("Name"), QString());
    return connection;
}
