#include "viewers/modMFG_PnF.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Numbers.h"
#include "viewers/RecordsetGridSource.h"

#include <QLocale>

namespace modMFG_PnF {

namespace {

// The runtime's error for a division of zero by zero.
constexpr long kOverflowError = 6;

// The common cell texts decided without the full locale-aware test, which
// reads the locale's symbols on every call: a plain whole number is numeric
// in any locale, a plain decimal with a period where the period is the
// decimal separator, and a text without any digit is not numeric unless it
// is a "&H"/"&O" number. Anything else goes to the full test.
enum class Quick { Numeric, NotNumeric, Unsure };

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Digits a whole number may have and still be held exactly by a double.
constexpr int kExactDigits = 15;

Quick quickNumeric(const QString &text, bool periodDecimal, double &value)
{
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == QLatin1Char('-');
    if (negative)
        ++i;
    qint64 mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    bool plain = i < n;
    bool anyDigit = false;
    for (qsizetype k = i; k < n; ++k) {
        const char16_t ch = p[k].unicode();
        if (ch >= u'0' && ch <= u'9') {
            anyDigit = true;
            mantissa = mantissa * 10 + (ch - u'0');
            ++digits;
            if (point)
                ++fraction;
            if (digits > kExactDigits) {
                plain = false; // longer numbers are read by the full test
                break;
            }
        } else if (ch == u'.' && !point && digits > 0) {
            point = true;
        } else {
            plain = false;
            for (qsizetype r = k; r < n && !anyDigit; ++r)
                anyDigit = p[r] >= QLatin1Char('0') && p[r] <= QLatin1Char('9');
            break;
        }
    }
    if (!anyDigit)
        return text.trimmed().startsWith(QLatin1Char('&')) ? Quick::Unsure : Quick::NotNumeric;
    if (!plain || (point && (fraction == 0 || !periodDecimal)))
        return Quick::Unsure;
    // Both parts exact, so the one division rounds correctly, as reading
    // the text would.
    value = double(mantissa) / kExactPowersOfTen[fraction];
    if (negative)
        value = -value;
    return Quick::Numeric;
}

// A quick "not a number" for the many texts that hold a character no number
// can: a double quote, or a letter that is neither an exponent nor part of
// the currency symbol. A text with "&" may be a hexadecimal or octal number
// and is left to the full test.
bool holdsNoNumberLetter(const QString &text, const QString &currency)
{
    if (text.contains(QLatin1Char('&')))
        return false;
    for (const QChar ch : text) {
        if (ch == u'"' || (ch.isLetter() && ch != u'e' && ch != u'E' && ch != u'd' && ch != u'D'
                           && !currency.contains(ch)))
            return true;
    }
    return false;
}

template <typename Visit>
void forEachNumericCell(const ctl::HFlexGrid &grid, Visit visit)
{
    const Bounds rows = GetSelectedRows(grid);
    const Bounds cols = GetSelectedCols(grid);
    const bool periodDecimal = PeriodIsDecimal();
    double value = 0;
    for (qint64 r = rows.low; r <= rows.high; ++r) {
        for (qint64 c = cols.low; c <= cols.high; ++c) {
            const QString text = grid.TextMatrix(int(r), int(c));
            switch (quickNumeric(text, periodDecimal, value)) {
            case Quick::Numeric:
                visit(r, c, value);
                break;
            case Quick::NotNumeric:
                break;
            case Quick::Unsure:
                if (rt::IsNumeric(text))
                    visit(r, c, rt::Val(text));
                break;
            }
        }
    }
}

template <typename Better>
GridCellValue findExtreme(const ctl::HFlexGrid &grid, Better better)
{
    GridCellValue found;
    bool any = false;
    double best = 0;
    forEachNumericCell(grid, [&](qint64 r, qint64 c, double value) {
        if (!any || better(value, best)) {
            any = true;
            best = value;
            found = {long(r), long(c), rt::CStr(value)};
        }
    });
    return found;
}

} // namespace

bool PeriodIsDecimal()
{
    const QLocale locale;
    return locale.language() == QLocale::C || locale.decimalPoint() == QLatin1String(".");
}

bool IsNumericText(const QString &text, bool periodDecimal, const QString *currency)
{
    if (currency && holdsNoNumberLetter(text, *currency))
        return false;
    double value = 0;
    switch (quickNumeric(text, periodDecimal, value)) {
    case Quick::Numeric:
        return true;
    case Quick::NotNumeric:
        return false;
    case Quick::Unsure:
        break;
    }
    return rt::IsNumeric(text);
}

Bounds GetSelectedRows(const ctl::HFlexGrid &grid)
{
    return {qMin<qint64>(grid.Row(), grid.RowSel()), qMax<qint64>(grid.Row(), grid.RowSel())};
}

Bounds GetSelectedCols(const ctl::HFlexGrid &grid)
{
    return {qMin<qint64>(grid.Col(), grid.ColSel()), qMax<qint64>(grid.Col(), grid.ColSel())};
}

QString GridSelectionToText(const ctl::HFlexGrid &grid)
{
    const Bounds rows = GetSelectedRows(grid);
    const Bounds cols = GetSelectedCols(grid);
    if (rows.low == rows.high && cols.low == cols.high)
        return RecordsetGridSource::wholeValueText(grid.ValueMatrix(grid.Row(), grid.Col()));
    QString text;
    for (qint64 r = rows.low; r <= rows.high; ++r) {
        for (qint64 c = cols.low; c <= cols.high; ++c) {
            if (c > cols.low)
                text += QLatin1Char(',');
            const QVariant value = grid.ValueMatrix(int(r), int(c));
            // A Null is an empty field without quotes, as the CSV export writes it.
            if (!value.isValid() || value.isNull())
                continue;
            QString cell = RecordsetGridSource::wholeValueText(value);
            if (cell.contains(QLatin1Char('"')))
                cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            text += QLatin1Char('"');
            text += cell;
            text += QLatin1Char('"');
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

GridCellValue GridSelectionMax(const ctl::HFlexGrid &grid)
{
    return findExtreme(grid, [](double v, double best) { return v > best; });
}

GridCellValue GridSelectionMin(const ctl::HFlexGrid &grid)
{
    return findExtreme(grid, [](double v, double best) { return v < best; });
}

double GridSelectionSum(const ctl::HFlexGrid &grid)
{
    double sum = 0;
    forEachNumericCell(grid, [&](qint64, qint64, double value) { sum += value; });
    return sum;
}

double GridSelectionAvg(const ctl::HFlexGrid &grid)
{
    double sum = 0;
    qint64 count = 0;
    forEachNumericCell(grid, [&](qint64, qint64, double value) {
        sum += value;
        ++count;
    });
    if (count == 0)
        throw rt::Error(kOverflowError, QStringLiteral("Overflow"));
    return sum / double(count);
}

} // namespace modMFG_PnF
