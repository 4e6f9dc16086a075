#include "platform/ado/NumericLocale.h"

#include <clocale>

namespace ado {

void UseCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace ado
