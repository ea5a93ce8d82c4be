#include "workspace/subtopic_match.h"

#include "workspace/sentence_list.h"
#include "workspace/workspace.h"

namespace velmora {

namespace {

// Escapes that PCRE2 gives a meaning of its own and ECMAScript refuses.
bool isPcreOnlyEscape(QChar c)
{
    switch (c.unicode()) {
    case u'A':
    case u'Z':
    case u'z':
    case u'G':
    case u'K':
    case u'h':
    case u'R':
    case u'Q':
        return true;
    default:
        return false;
    }
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The position of the "}" that closes a quantifier {n}, {n,} or {n,m} opening at `open`, or -1
// when the brace starts no quantifier (it is then a literal brace in both syntaxes).
qsizetype braceQuantifierEnd(const QString &p, qsizetype open)
{
    qsizetype i = open + 1;
    const qsizetype n = p.size();
    const qsizetype digitsStart = i;
    while (i < n && isAsciiDigit(p.at(i)))
        ++i;
    if (i == digitsStart)
        return -1;
    if (i < n && p.at(i) == u',') {
        ++i;
        while (i < n && isAsciiDigit(p.at(i)))
            ++i;
    }
    return i < n && p.at(i) == u'}' ? i : -1;
}

} // namespace

bool isEcmaScriptPattern(const QString &p)
{
    const qsizetype n = p.size();
    bool inClass = false;
    bool afterQuantifier = false; // the last token was a quantifier (with its lazy "?", if any)
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p.at(i);
        if (c == u'\\') {
            if (i + 1 >= n || isPcreOnlyEscape(p.at(i + 1)))
                return false;
            ++i;
            afterQuantifier = false;
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            continue;
        }
        if (afterQuantifier && c == u'+')
            return false; // possessive quantifier
        afterQuantifier = false;
        switch (c.unicode()) {
        case u'[':
            // As ECMAScript reads it, "]" straight after "[" or "[^" closes the class.
            inClass = true;
            if (i + 1 < n && p.at(i + 1) == u'^')
                ++i;
            if (i + 1 < n && p.at(i + 1) == u']') {
                ++i;
                inClass = false;
            }
            break;
        case u'*':
        case u'+':
        case u'?':
            afterQuantifier = true;
            break;
        case u'{': {
            const qsizetype end = braceQuantifierEnd(p, i);
            if (end > i) {
                i = end;
                afterQuantifier = true;
            }
            break;
        }
        case u'(':
            if (i + 1 < n && p.at(i + 1) == u'*')
                return false; // a backtracking verb such as (*FAIL)
            if (i + 1 < n && p.at(i + 1) == u'?') {
                // Only (?: (?= (?! (?<= (?<! and named groups (?<name> are ECMAScript.
                const QChar kind = i + 2 < n ? p.at(i + 2) : QChar();
                if (kind == u':' || kind == u'=' || kind == u'!') {
                    i += 2;
                } else if (kind == u'<') {
                    const QChar next = i + 3 < n ? p.at(i + 3) : QChar();
                    i += (next == u'=' || next == u'!') ? 3 : 2;
                } else {
                    return false;
                }
            }
            break;
        default:
            break;
        }
        // A lazy "?" belongs to the quantifier before it.
        if (afterQuantifier && i + 1 < n && p.at(i + 1) == u'?')
            ++i;
    }
    return true;
}

std::optional<QRegularExpression> subtopicPattern(const QString &subtopic)
{
    QString pattern = subtopic;
    pattern.replace(u'+', QStringLiteral("\\+"));
    if (!isEcmaScriptPattern(pattern))
        return std::nullopt;
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        return std::nullopt;
    return re;
}

QString GetSentencesForSubTopic(Workspace &ws, const QString &SelectedKeyword)
{
    const std::optional<QRegularExpression> pattern = subtopicPattern(SelectedKeyword);
    ws.sentencesTicked = false;
    if (!pattern)
        return QString();

    SentenceList &list = ws.sentences;
    QString result;
    for (int i = 0; i < list.count(); ++i) {
        const QString text = list.text(i);
        if (!pattern->match(text).hasMatch())
            continue;
        result += u' ';
        result += text;
        list.setTicked(i, true);
        ws.sentencesTicked = true;
    }
    recolourSentences(list);
    return result;
}

} // namespace velmora
