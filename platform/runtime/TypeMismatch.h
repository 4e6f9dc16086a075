#pragma once

#include "platform/runtime/Error.h"

#include <optional>

namespace rt {

// What a conversion routine read, or its "Type mismatch" error when the text
// held no value of its type.
template<typename T>
T ValueOrTypeMismatch(const std::optional<T> &value, const char *routine)
{
    if (!value)
        throw Error(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"), QString::fromLatin1(routine));
    return *value;
}

} // namespace rt
