#pragma once

#include "platform/runtime/Error.h"

#include <QString>

// The run-time errors the control library raises to its host.
namespace kestrelpad::ControlErrors {

constexpr long InvalidPropertyValue = rt::ErrorNumber::InvalidPropertyValue;
constexpr long SetAtRunTime = 382;
constexpr long ReadAtRunTime = 393;

// Raises "Invalid property value" for the named property or stored value.
[[noreturn]] void RaiseInvalidPropertyValue(const QString &what);

} // namespace kestrelpad::ControlErrors
