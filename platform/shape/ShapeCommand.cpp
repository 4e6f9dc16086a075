#include "platform/shape/ShapeCommand.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/DataTypeNames.h"


namespace shape {

namespace {

struct Token {
    enum Kind { End, Word, Name, Number, Statement, Symbol } kind = End;
    QString text;
    qsizetype position = 0;
};

rt::Error shapeError(const QString &what, qsizetype position)
{
    return ado::providerError(ado::ErrorNumber::ErrorsInCommand,
                              QStringLiteral("Data shape command: %1 at position %2.").arg(what).arg(position + 1));
}

class Lexer {
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token next()
    {
        skipBlanks();
        Token t;
        t.position = m_pos;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('{')) {
            t.kind = Token::Statement;
            t.text = readStatement();
        } else if (c == QLatin1Char('[') || c == QLatin1Char('`') || c == QLatin1Char('"')) {
            t.kind = Token::Name;
            t.text = readQuotedName(c == QLatin1Char('[') ? QLatin1Char(']') : c);
        } else if (c.isDigit()) {
            t.kind = Token::Number;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                t.text += m_text.at(m_pos++);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            t.kind = Token::Word;
            while (m_pos < m_text.size()
                   && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')
                       || m_text.at(m_pos) == QLatin1Char('.') || m_text.at(m_pos) == QLatin1Char('$')))
                t.text += m_text.at(m_pos++);
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
            t.kind = Token::Symbol;
            t.text = c;
            ++m_pos;
        } else {
            throw shapeError(QStringLiteral("unexpected \"%1\"").arg(c), m_pos);
        }
        return t;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // The text between the outer braces; braces inside it nest, and
    // braces inside quoted literals do not count.
    QString readStatement()
    {
        const qsizetype start = m_pos;
        int depth = 0;
        QChar quote;
        for (; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text.at(m_pos);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('{')) {
                ++depth;
            } else if (c == QLatin1Char('}') && --depth == 0) {
                ++m_pos;
                return m_text.mid(start + 1, m_pos - start - 2);
            }
        }
        throw shapeError(QStringLiteral("the statement in braces is not closed"), start);
    }

    QString readQuotedName(QChar close)
    {
        const qsizetype start = m_pos++;
        QString name;
        while (m_pos < m_text.size() && m_text.at(m_pos) != close)
            name += m_text.at(m_pos++);
        if (m_pos >= m_text.size())
            throw shapeError(QStringLiteral("the name is not closed"), start);
        ++m_pos;
        return name;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

class Parser {
public:
    explicit Parser(const QString &text) : m_lexer(text) { advance(); }

    std::shared_ptr<ShapeNode> parseAll()
    {
        auto node = parseShape();
        if (m_tok.kind != Token::End)
            throw unexpected(QStringLiteral("the end of the command"));
        return node;
    }

private:
    void advance() { m_tok = m_lexer.next(); }

    bool isWord(const char *word) const
    {
        return m_tok.kind == Token::Word && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(char c) const { return m_tok.kind == Token::Symbol && m_tok.text == QLatin1Char(c); }

    rt::Error unexpected(const QString &expected) const
    {
        const QString found = m_tok.kind == Token::End ? QStringLiteral("the end of the text")
                                                       : QStringLiteral("\"%1\"").arg(m_tok.text);
        return shapeError(QStringLiteral("expected %1, found %2").arg(expected, found), m_tok.position);
    }

    void expectWord(const char *word)
    {
        if (!isWord(word))
            throw unexpected(QLatin1String(word));
        advance();
    }
    void expectSymbol(char c)
    {
        if (!isSymbol(c))
            throw unexpected(QStringLiteral("\"%1\"").arg(QLatin1Char(c)));
        advance();
    }

    QString parseName(const QString &what)
    {
        if (m_tok.kind != Token::Word && m_tok.kind != Token::Name)
            throw unexpected(what);
        if (m_tok.kind == Token::Name && m_tok.text.startsWith(QLatin1Char('~')))
            throw shapeError(QStringLiteral("the placeholder \"%1\" was never replaced by a field name").arg(m_tok.text),
                             m_tok.position);
        const QString name = m_tok.text;
        advance();
        return name;
    }

    qint64 parseNumber()
    {
        if (m_tok.kind != Token::Number)
            throw unexpected(QStringLiteral("a number"));
        const qint64 n = m_tok.text.toLongLong();
        advance();
        return n;
    }

    std::shared_ptr<ShapeNode> parseShape()
    {
        auto node = std::make_shared<ShapeNode>();
        expectWord("SHAPE");
        if (m_tok.kind == Token::Statement) {
            node->command = m_tok.text;
            if (node->command.trimmed().isEmpty())
                throw shapeError(QStringLiteral("the statement in braces is empty"), m_tok.position);
            advance();
        }
        if (!isWord("APPEND")) {
            if (node->fabricated())
                throw unexpected(QStringLiteral("a statement in braces or APPEND"));
            return node; // SHAPE {statement} alone: one level
        }
        advance();
        for (;;) {
            parseAppendItem(*node);
            if (!isSymbol(','))
                break;
            advance();
        }
        return node;
    }

    void parseAppendItem(ShapeNode &node)
    {
        if (isWord("NEW")) {
            if (!node.fabricated())
                throw shapeError(QStringLiteral("NEW fields belong to SHAPE APPEND without a statement"), m_tok.position);
            advance();
            FieldDecl f;
            const qsizetype typePos = m_tok.position;
            const QString typeName = parseName(QStringLiteral("a type name"));
            f.type = AdoTypeFromName(typeName);
            if (f.type < 0)
                throw shapeError(QStringLiteral("unknown field type \"%1\"").arg(typeName), typePos);
            if (isSymbol('(')) {
                advance();
                const qint64 first = parseNumber();
                if (isSymbol(',')) {
                    advance();
                    f.precision = int(first);
                    f.scale = int(parseNumber());
                } else {
                    f.size = first;
                }
                expectSymbol(')');
            }
            expectWord("AS");
            f.name = parseName(QStringLiteral("a field name"));
            node.columns.append({false, int(node.fields.size())});
            node.fields.append(f);
            return;
        }
        if (!isSymbol('('))
            throw unexpected(node.fabricated() ? QStringLiteral("NEW or \"(\"") : QStringLiteral("\"(\""));
        advance();
        ChildShape child;
        if (m_tok.kind == Token::Statement) {
            child.node = std::make_shared<ShapeNode>();
            child.node->command = m_tok.text;
            advance();
        } else if (isSymbol('(')) {
            advance();
            child.node = parseShape();
            expectSymbol(')');
        } else if (isWord("SHAPE")) {
            child.node = parseShape();
        } else {
            throw unexpected(QStringLiteral("a statement in braces or a SHAPE in parentheses"));
        }
        if (node.fabricated() != child.node->fabricated())
            throw shapeError(QStringLiteral("a fabricated level and a level with a statement cannot be related"),
                             m_tok.position);
        expectWord("RELATE");
        for (;;) {
            Relation r;
            r.parentField = parseName(QStringLiteral("the parent's field"));
            expectWord("TO");
            r.childField = parseName(QStringLiteral("the child's field"));
            child.relations.append(r);
            if (!isSymbol(','))
                break;
            advance();
        }
        expectSymbol(')');
        if (isWord("AS")) {
            advance();
            child.name = parseName(QStringLiteral("a chapter name"));
        } else {
            child.name = QStringLiteral("Chapter%1").arg(node.children.size() + 1);
        }
        node.columns.append({true, int(node.children.size())});
        node.children.append(child);
    }

    Lexer m_lexer;
    Token m_tok;
};

} // namespace

std::shared_ptr<ShapeNode> ParseShape(const QString &text)
{
    return Parser(text).parseAll();
}

bool IsShapeCommand(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("SHAPE"), Qt::CaseInsensitive)
           && (t.size() == 5 || !(t.at(5).isLetterOrNumber() || t.at(5) == QLatin1Char('_')));
}

int AdoTypeFromName(const QString &name)
{
    // A type the catalogue does not know is declared as text.
    if (name.compare(QLatin1String("adUnknown"), Qt::CaseInsensitive) == 0)
        return ado::adLongVarWChar;
    return ado::DataTypeFromName(name);
}

} // namespace shape
