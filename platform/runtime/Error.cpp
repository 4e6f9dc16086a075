#include "platform/runtime/Error.h"

namespace rt {

Error::Error(long number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_what(QStringLiteral("%1 (%2)").arg(m_description).arg(m_number).toUtf8())
{
}

int SkipErrors(std::initializer_list<std::function<void()>> steps)
{
    int failed = 0;
    for (const auto &step : steps) {
        try {
            step();
        } catch (const Error &) {
            ++failed;
        }
    }
    return failed;
}

} // namespace rt
