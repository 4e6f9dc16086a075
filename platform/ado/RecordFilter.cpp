#include "platform/ado/RecordFilter.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockValue.h"
#include "platform/runtime/Dates.h"

#include <QRegularExpression>

namespace ado {

enum class FilterOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };

struct RecordFilter::Node {
    enum class Kind { And, Or, Compare } kind = Kind::Compare;
    std::unique_ptr<Node> left, right;
    int column = -1;
    FilterOp op = FilterOp::Equal;
    QVariant literal; // null for NULL
    QRegularExpression pattern;
};

namespace {

rt::Error filterError(const QString &text)
{
    return providerError(ErrorNumber::ArgumentsWrong,
                         QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                                        "conflict with one another. (Filter: %1)")
                             .arg(text));
}

class Parser {
public:
    Parser(const QString &text, const std::function<int(const QString &)> &columnIndex)
        : m_text(text), m_columnIndex(columnIndex)
    {
    }

    std::unique_ptr<RecordFilter::Node> parse()
    {
        auto node = parseOr();
        skipBlanks();
        if (m_pos != m_text.size())
            throw filterError(m_text);
        return node;
    }

private:
    using Node = RecordFilter::Node;

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    bool keyword(const char *word)
    {
        skipBlanks();
        const QLatin1String w(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = m_pos + w.size();
        if (after < m_text.size() && (m_text[after].isLetterOrNumber() || m_text[after] == QLatin1Char('_')))
            return false;
        m_pos = after;
        return true;
    }

    std::unique_ptr<Node> combine(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto node = parseAnd();
        while (keyword("OR"))
            node = combine(Node::Kind::Or, std::move(node), parseAnd());
        return node;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto node = parseTerm();
        while (keyword("AND"))
            node = combine(Node::Kind::And, std::move(node), parseTerm());
        return node;
    }

    std::unique_ptr<Node> parseTerm()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('(')) {
            ++m_pos;
            auto node = parseOr();
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')'))
                throw filterError(m_text);
            ++m_pos;
            return node;
        }
        return parseComparison();
    }

    QString parseName()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('[')) {
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (close < 0)
                throw filterError(m_text);
            const QString name = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return name;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()
               && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_') || m_text[m_pos] == QLatin1Char('$')))
            ++m_pos;
        if (m_pos == start)
            throw filterError(m_text);
        return m_text.mid(start, m_pos - start);
    }

    FilterOp parseOperator()
    {
        skipBlanks();
        static const struct {
            const char *text;
            FilterOp op;
        } ops[] = {{"<>", FilterOp::NotEqual}, {"<=", FilterOp::LessEqual}, {">=", FilterOp::GreaterEqual},
                   {"=", FilterOp::Equal},     {"<", FilterOp::Less},       {">", FilterOp::Greater}};
        for (const auto &o : ops) {
            const QLatin1String t(o.text);
            if (m_text.mid(m_pos, t.size()) == t) {
                m_pos += t.size();
                return o.op;
            }
        }
        if (keyword("LIKE"))
            return FilterOp::Like;
        throw filterError(m_text);
    }

    QVariant parseLiteral()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            throw filterError(m_text);
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('\'')) {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    throw filterError(m_text);
                if (m_text[m_pos] == QLatin1Char('\'')) {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    return value;
                }
                value += m_text[m_pos++];
            }
        }
        if (c == QLatin1Char('#')) {
            const qsizetype close = m_text.indexOf(QLatin1Char('#'), m_pos + 1);
            if (close < 0)
                throw filterError(m_text);
            const QString inner = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            // A clock reading, in the database's form or as the runtime
            // reads dates: no time zone is applied to either side.
            if (const std::optional<ClockValue> clock = ClockValue::fromText(inner))
                return QVariant::fromValue(*clock);
            const std::optional<rt::DateParts> read = rt::ReadDate(inner);
            if (!read)
                throw filterError(m_text);
            return QVariant::fromValue(ClockValue::fromParts(
                read->date, read->time.isValid() ? qint64(read->time.msecsSinceStartOfDay()) * 1000 : -1));
        }
        if (keyword("NULL"))
            return QVariant();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')
                                         || m_text[m_pos] == QLatin1Char('-') || m_text[m_pos] == QLatin1Char('+')
                                         || m_text[m_pos] == QLatin1Char('e') || m_text[m_pos] == QLatin1Char('E')))
            ++m_pos;
        bool ok = false;
        const double number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            throw filterError(m_text);
        return number;
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto node = std::make_unique<Node>();
        const QString name = parseName();
        node->column = m_columnIndex(name);
        if (node->column < 0)
            throw filterError(m_text);
        node->op = parseOperator();
        node->literal = parseLiteral();
        if (node->op == FilterOp::Like) {
            // '*' and '%' match any run of characters, '_' and '?' one character.
            QString rx;
            for (const QChar ch : node->literal.toString()) {
                if (ch == QLatin1Char('*') || ch == QLatin1Char('%'))
                    rx += QLatin1String(".*");
                else if (ch == QLatin1Char('_') || ch == QLatin1Char('?'))
                    rx += QLatin1Char('.');
                else
                    rx += QRegularExpression::escape(QString(ch));
            }
            node->pattern = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
        }
        return node;
    }

    const QString &m_text;
    const std::function<int(const QString &)> &m_columnIndex;
    qsizetype m_pos = 0;
};

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// -1, 0, 1; values of different kinds compare as text.
int compareValues(const QVariant &value, const QVariant &literal)
{
    if (literal.typeId() == QMetaType::Double) {
        bool ok = isNumeric(value);
        double v = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
        if (ok) {
            const double l = literal.toDouble();
            return v < l ? -1 : v > l ? 1 : 0;
        }
    }
    if (literal.typeId() == qMetaTypeId<ClockValue>()) {
        const std::optional<ClockValue> v = value.typeId() == qMetaTypeId<ClockValue>()
                                                ? std::optional<ClockValue>(value.value<ClockValue>())
                                                : ClockValue::fromQtValue(value);
        if (v) {
            const auto key = [](const ClockFields &f) {
                return std::make_pair(f.hasDate ? f.date.toJulianDay() : 0, f.hasTime ? f.microseconds : 0);
            };
            const ClockFields a = v->fields();
            const ClockFields b = literal.value<ClockValue>().fields();
            if (!a.unbounded && !b.unbounded)
                return key(a) < key(b) ? -1 : key(b) < key(a) ? 1 : 0;
        }
    }
    const QString text = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
        ? QString::number(value.toDouble(), 'g', 15)
        : value.toString();
    const int c = text.compare(literal.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool evaluate(const RecordFilter::Node &node, const std::function<QVariant(int)> &value)
{
    switch (node.kind) {
    case RecordFilter::Node::Kind::And:
        return evaluate(*node.left, value) && evaluate(*node.right, value);
    case RecordFilter::Node::Kind::Or:
        return evaluate(*node.left, value) || evaluate(*node.right, value);
    case RecordFilter::Node::Kind::Compare:
        break;
    }
    const QVariant v = value(node.column);
    if (node.literal.isNull() || v.isNull()) {
        const bool bothNull = node.literal.isNull() && v.isNull();
        if (node.op == FilterOp::Equal)
            return bothNull;
        if (node.op == FilterOp::NotEqual)
            return !bothNull;
        return false;
    }
    if (node.op == FilterOp::Like)
        return node.pattern.match(v.toString()).hasMatch();
    const int c = compareValues(v, node.literal);
    switch (node.op) {
    case FilterOp::Equal: return c == 0;
    case FilterOp::NotEqual: return c != 0;
    case FilterOp::Less: return c < 0;
    case FilterOp::Greater: return c > 0;
    case FilterOp::LessEqual: return c <= 0;
    case FilterOp::GreaterEqual: return c >= 0;
    case FilterOp::Like: break;
    }
    return false;
}

} // namespace

RecordFilter::RecordFilter(const QString &text, const std::function<int(const QString &)> &columnIndex)
    : m_root(Parser(text, columnIndex).parse())
{
}

RecordFilter::~RecordFilter() = default;
RecordFilter::RecordFilter(RecordFilter &&) noexcept = default;
RecordFilter &RecordFilter::operator=(RecordFilter &&) noexcept = default;

bool RecordFilter::matches(const std::function<QVariant(int)> &value) const
{
    return evaluate(*m_root, value);
}

} // namespace ado
