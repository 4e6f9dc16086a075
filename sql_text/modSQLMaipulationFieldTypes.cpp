#include "sql_text/modSQLMaipulationFieldTypes.h"

#include "platform/runtime/Error.h"

namespace modSQLMaipulation {

std::unique_ptr<halyard::clsFieldTypes> gFieldTypes;

namespace {

// The row of a type number, or nothing when the catalogue cannot be reached.
std::optional<halyard::clsFieldType> lookUp(int lngType)
{
    if (!gFieldTypes)
        return std::nullopt;
    try {
        return gFieldTypes->Item(halyard::FieldTypeKey(lngType));
    } catch (const rt::Error &) {
        return std::nullopt;
    }
}

} // namespace

void LoadFieldTypes()
{
    for (const halyard::clsFieldType &row : halyard::FieldTypeRows()) {
        try {
            if (!gFieldTypes)
                gFieldTypes = std::make_unique<halyard::clsFieldTypes>();
            gFieldTypes->Add(row.TypeNumber, row.ShortName, row.Name, row.RequiresSizeDefinition,
                             row.RequiresPersisionDefinition, row.Category, halyard::FieldTypeKey(row.TypeNumber));
        } catch (const rt::Error &) {
            // a row that cannot be added is skipped; the next one is tried
        }
    }
}

bool FieldTypeHasScale(int lngType)
{
    const auto row = lookUp(lngType);
    return row && row->RequiresPersisionDefinition;
}

bool FieldTypeHasSize(int lngType)
{
    const auto row = lookUp(lngType);
    return row && row->RequiresSizeDefinition;
}

QString GetFieldTypeName(int lngType, bool blnLong)
{
    const auto row = lookUp(lngType);
    if (!row)
        return QStringLiteral("Unknown");
    return blnLong ? row->Name : row->ShortName;
}

} // namespace modSQLMaipulation
