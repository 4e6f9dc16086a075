#include "textbox_control/ControlErrors.h"

#include "platform/runtime/Error.h"

namespace kestrelpad::ControlErrors {

void RaiseInvalidPropertyValue(const QString &what)
{
    throw rt::Error(InvalidPropertyValue, QStringLiteral("Invalid property value: %1").arg(what),
                    QStringLiteral("ETextBox"));
}

} // namespace kestrelpad::ControlErrors
