#include "platform/runtime/Like.h"

#include "platform/runtime/Error.h"

#include <vector>

namespace rt {

namespace {

// One element of a compiled pattern.
struct Token {
    enum Kind { Literal, AnyOne, AnyRun, Digit, List, Empty };
    explicit Token(Kind k, QChar c = {}) : kind(k), ch(c) {}
    Kind kind;
    QChar ch;
    bool negated = false;
    std::vector<std::pair<QChar, QChar>> ranges;
};

[[noreturn]] void invalidPattern()
{
    throw Error(ErrorNumber::InvalidPatternString, QStringLiteral("Invalid pattern string"),
                QStringLiteral("Like"));
}

QChar fold(QChar ch, Compare compare)
{
    return compare == vbTextCompare ? ch.toCaseFolded() : ch;
}

std::vector<Token> compile(const QString &pattern, Compare compare)
{
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('?')) {
            tokens.emplace_back(Token::AnyOne);
        } else if (c == QLatin1Char('*')) {
            if (tokens.empty() || tokens.back().kind != Token::AnyRun)
                tokens.emplace_back(Token::AnyRun);
        } else if (c == QLatin1Char('#')) {
            tokens.emplace_back(Token::Digit);
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                invalidPattern();
            Token token(Token::List);
            qsizetype j = i + 1;
            if (j < close && pattern[j] == QLatin1Char('!')) {
                token.negated = true;
                ++j;
            }
            if (j == close && !token.negated) {
                // "[]" stands for no character at all.
                tokens.emplace_back(Token::Empty);
                i = close;
                continue;
            }
            while (j < close) {
                const QChar low = fold(pattern[j], compare);
                if (j + 2 < close && pattern[j + 1] == QLatin1Char('-')) {
                    const QChar high = fold(pattern[j + 2], compare);
                    if (high < low)
                        invalidPattern();
                    token.ranges.emplace_back(low, high);
                    j += 3;
                } else {
                    token.ranges.emplace_back(low, low);
                    ++j;
                }
            }
            tokens.push_back(std::move(token));
            i = close;
        } else {
            tokens.emplace_back(Token::Literal, fold(c, compare));
        }
    }
    return tokens;
}

// Does the token, which takes exactly one character, accept ch?
bool accepts(const Token &token, QChar ch)
{
    switch (token.kind) {
    case Token::Literal: return token.ch == ch;
    case Token::AnyOne: return true;
    case Token::Digit: return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    case Token::List: {
        bool inList = false;
        for (const auto &[low, high] : token.ranges)
            if (ch >= low && ch <= high) {
                inList = true;
                break;
            }
        return inList != token.negated;
    }
    case Token::AnyRun:
    case Token::Empty: break;
    }
    return false;
}

} // namespace

bool Like(const QString &text, const QString &pattern, Compare compare)
{
    std::vector<Token> tokens = compile(pattern, compare);
    std::erase_if(tokens, [](const Token &t) { return t.kind == Token::Empty; });

    QString subject = text;
    if (compare == vbTextCompare)
        subject = text.toCaseFolded();

    // Every token but "*" takes exactly one character, so the classic
    // wildcard walk with one back-tracking point (the latest "*") is exact.
    size_t t = 0;
    qsizetype s = 0;
    size_t starToken = size_t(-1);
    qsizetype starSubject = 0;
    while (s < subject.size()) {
        if (t < tokens.size() && tokens[t].kind == Token::AnyRun) {
            starToken = t++;
            starSubject = s;
        } else if (t < tokens.size() && accepts(tokens[t], subject[s])) {
            ++t;
            ++s;
        } else if (starToken != size_t(-1)) {
            t = starToken + 1;
            s = ++starSubject;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == Token::AnyRun)
        ++t;
    return t == tokens.size();
}

} // namespace rt
