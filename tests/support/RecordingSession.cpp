#include "tests/support/RecordingSession.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/RowBatch.h"
#include "platform/runtime/Error.h"

namespace qwtest {

namespace {

QString normalised(const QString &sql)
{
    return sql.trimmed().toCaseFolded();
}

} // namespace

ScriptedAnswer ScriptedAnswer::table(const QStringList &names, const QVector<QVector<QVariant>> &rows,
                                     const QVector<int> &types)
{
    ScriptedAnswer answer;
    for (int i = 0; i < names.size(); ++i) {
        ado::ColumnInfo column;
        column.name = names.at(i);
        column.type = i < types.size() ? types.at(i) : int(ado::adVarWChar);
        column.definedSize = 255;
        answer.columns.append(column);
    }
    answer.rows = rows;
    return answer;
}

ScriptedAnswer ScriptedAnswer::failure(long number, const QString &text)
{
    ScriptedAnswer answer;
    answer.errorNumber = number;
    answer.errorText = text;
    return answer;
}

void StatementScript::answerText(const QString &sql, const ScriptedAnswer &answer)
{
    const QString wanted = normalised(sql);
    answerWhen([wanted](const QString &text) { return normalised(text) == wanted; }, answer);
}

void StatementScript::answerWhen(std::function<bool(const QString &)> matches, const ScriptedAnswer &answer)
{
    m_rules.prepend({std::move(matches), answer});
}

void StatementScript::setProperty(const QString &name, const QVariant &value)
{
    m_properties.insert(name.toCaseFolded(), value);
}

QStringList StatementScript::statements(const QString &label) const
{
    QStringList texts;
    for (const RecordedStatement &statement : m_recorded)
        if (label.isEmpty() || statement.connection == label)
            texts.append(statement.sql);
    return texts;
}

std::optional<ScriptedAnswer> StatementScript::answerFor(const QString &sql) const
{
    for (const auto &rule : m_rules)
        if (rule.first(sql))
            return rule.second;
    return std::nullopt;
}

std::optional<QVariant> StatementScript::propertyFor(const QString &name) const
{
    const auto found = m_properties.constFind(name.toCaseFolded());
    if (found == m_properties.constEnd())
        return std::nullopt;
    return *found;
}

namespace {

// Hands a scripted answer's columns and rows to the sink that asked.
void deliver(const ScriptedAnswer &answer, const ado::ExecuteResult &result, ado::RowSink *sink)
{
    if (!sink)
        return;
    sink->columns(answer.columns);
    ado::RowBatch batch(answer.columns.size());
    for (const QVector<QVariant> &row : answer.rows)
        batch.appendRow(row);
    sink->rows(std::move(batch));
    sink->finished(result);
}

} // namespace

RecordingSession::RecordingSession(std::unique_ptr<ado::Session> inner, QString label,
                                   std::shared_ptr<StatementScript> script)
    : m_inner(std::move(inner)), m_label(std::move(label)), m_script(std::move(script))
{
}

void RecordingSession::open(const QString &connectionString)
{
    m_inner->setLoginTimeout(loginTimeout());
    m_inner->open(connectionString);
}

void RecordingSession::close() { m_inner->close(); }
bool RecordingSession::isOpen() const { return m_inner->isOpen(); }

ado::ExecuteResult RecordingSession::execute(const QString &sql, const QVector<QVariant> &parameters,
                                             ado::RowSink *sink, ado::EscapeScan scan)
{
    m_script->record(m_label, sql, scan == ado::EscapeScan::Off);
    const std::optional<ScriptedAnswer> answer = m_script->answerFor(sql);
    if (!answer)
        return m_inner->execute(sql, parameters, sink, scan);
    if (answer->errorNumber)
        throw rt::Error(*answer->errorNumber, answer->errorText, QStringLiteral("RecordingSession"));
    ado::ExecuteResult result;
    result.recordsAffected = answer->recordsAffected;
    if (answer->columns.isEmpty())
        return result;
    result.hasRows = true;
    deliver(*answer, result, sink);
    return result;
}

void RecordingSession::openSchema(ado::SchemaKind kind, const QVector<QVariant> &restrictions, ado::RowSink *sink)
{
    const QString text = QStringLiteral("OpenSchema %1").arg(int(kind));
    m_script->record(m_label, text);
    const std::optional<ScriptedAnswer> answer = m_script->answerFor(text);
    if (!answer) {
        m_inner->openSchema(kind, restrictions, sink);
        return;
    }
    if (answer->errorNumber)
        throw rt::Error(*answer->errorNumber, answer->errorText, QStringLiteral("RecordingSession"));
    deliver(*answer, {}, sink);
}

void RecordingSession::beginTrans()
{
    if (m_script->recordsTransactions())
        m_script->record(m_label, QStringLiteral("BeginTrans"));
    if (const std::optional<ScriptedAnswer> &failure = m_script->transactionFailure())
        throw rt::Error(failure->errorNumber.value_or(0), failure->errorText, QStringLiteral("RecordingSession"));
    m_inner->beginTrans();
}

void RecordingSession::commitTrans()
{
    if (m_script->recordsTransactions())
        m_script->record(m_label, QStringLiteral("CommitTrans"));
    m_inner->commitTrans();
}

void RecordingSession::rollbackTrans()
{
    if (m_script->recordsTransactions())
        m_script->record(m_label, QStringLiteral("RollbackTrans"));
    m_inner->rollbackTrans();
}

QVariant RecordingSession::property(const QString &name)
{
    if (const std::optional<QVariant> value = m_script->propertyFor(name))
        return *value;
    return m_inner->property(name);
}

RecordingScope::RecordingScope()
    : m_script(std::make_shared<StatementScript>()), m_previous(ado::Connection::defaultSessionFactory())
{
    ado::Connection::setDefaultSessionFactory([this]() -> std::unique_ptr<ado::Session> {
        ++m_made;
        return std::make_unique<RecordingSession>(m_previous(), QStringLiteral("connection %1").arg(m_made), m_script);
    });
}

RecordingScope::~RecordingScope()
{
    ado::Connection::setDefaultSessionFactory(m_previous);
}

} // namespace qwtest
