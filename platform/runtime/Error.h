#pragma once

#include <QString>
#include <QByteArray>
#include <exception>
#include <functional>
#include <initializer_list>

namespace rt {

// A run-time error: the number, description and source that the program's
// error traps read. Platform layers throw it; procedures that trap errors
// catch it where they decide what the user sees.
class Error : public std::exception {
public:
    Error(long number, QString description, QString source = {});

    long Number() const { return m_number; }
    const QString &Description() const { return m_description; }
    const QString &Source() const { return m_source; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

// Well-known run-time error numbers the program raises or tests for.
namespace ErrorNumber {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long PathFileAccess = 75;
constexpr long InvalidPatternString = 93;
constexpr long InvalidPropertyValue = 380;
constexpr long ObjectRequired = 424;
constexpr long KeyAlreadyAssociated = 457;
}

// Runs each step in turn; a step that raises an Error is skipped and the
// next one runs. Returns how many steps failed. Errors that are not run-time
// errors (programming faults) still propagate.
int SkipErrors(std::initializer_list<std::function<void()>> steps);

} // namespace rt
