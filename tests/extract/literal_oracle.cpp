#include "literal_oracle.h"

#include "extract/page_decoder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace oracle {

namespace {

const char *const kSpace =
    "[\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]";

QString withSpace(QString pattern)
{
    return pattern.replace(QLatin1String("\\s"), QLatin1String(kSpace));
}

const QStringList &tagPatterns()
{
    static const QStringList patterns = {
        QStringLiteral("<!--[\\s\\S]+?-->"),
        QStringLiteral("<title>[\\s\\S]+?</title>"),
        QStringLiteral("<script[\\s\\S]+?</script>"),
        QStringLiteral("<noscript>[\\s\\S]+?</noscript>"),
        QStringLiteral("<style[\\s\\S]+?</style>"),
        withSpace(QStringLiteral("\\s?class=\\w+")),
        withSpace(QStringLiteral("\\s+style='[^']+'")),
        QStringLiteral(
            "<(meta|link|/?o:|/?<?|/?style|/?div|/?p|/?nobr|/?big|/?center|/?!DOCTYPE|/?a|/?abbr|/?acronym|"
            "/?address|/?applet|/?area|/?base|/?basefont|/?bdo|/?blockquote|/?br|/?button|/?caption|/?cite|"
            "/?code|/?col|/?colgroup|/?del|/?dfn|/?fieldset|/?frame|/?frameset|/?iframe|/?ins|/?legend|"
            "/?link|/?map|/?meta|/?noframes|/?object|/?optgroup|/?option|/?param|/?pre|/?q|/?s|/?samp|"
            "/?select|/?small|/?strike|/?sub|/?tbody|/?tfoot|/?th|/?thead|/?tt|/?var|/?em|/?embed|/?hr|"
            "/?marquee|/?menu|/?option|/?small|/?th|/?tt|/?u|/?st\\d|/?head|/?dl|/?dt|/?i|/?dd|/?!--|/?h1|"
            "/?h2|/?h3|/?h4|/?h5|/?h6|/?strong|/?html|body|/?body|/?p|/?a|/?font|/?b|/?li|/?ul|/?script|"
            "/?br|/?ol|/?table|/?input|/?label|/?img|/?textarea|/?tr|/?td|/?form|/?span|!\\[)[^>]*?>"),
        QStringLiteral("(<[^>]+>)+&nbsp;(</\\w+>)+"),
        withSpace(QStringLiteral("\\s+v:\\w+=\"[^\"]+\"")),
        QStringLiteral("(\\n\\r){2,}"),
    };
    return patterns;
}

bool isSentenceEnd(const QString &piece, const QString &text, bool endOfText)
{
    if (endOfText)
        return true;
    const qsizetype at = text.indexOf(piece, 0, Qt::CaseInsensitive);
    if (at < 0 || at + piece.size() >= text.size())
        return true;
    const QChar c = text[at + piece.size()];
    if (c != u' ')
        return false;
    if (at + piece.size() + 1 >= text.size())
        return false;
    const QChar d = text[at + piece.size() + 1];
    if (d >= u'A' && d <= u'Z')
        return piece.size() >= 26 && piece.size() <= 499;
    return false;
}

} // namespace

QString replaceHTMLTags(const QString &text)
{
    QString current = text;
    for (const QString &pattern : tagPatterns()) {
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        QStringList texts;
        qsizetype offset = 0;
        while (true) {
            const QRegularExpressionMatch m = re.match(current, offset);
            if (!m.isValid())
                return QString();
            if (!m.hasMatch())
                break;
            texts.append(m.captured(0));
            offset = m.capturedEnd(0);
        }
        for (const QString &what : texts)
            current.replace(what, QStringLiteral("manimetatag"), Qt::CaseInsensitive);
    }
    return current;
}

QString divideIntoSentences(const QString &text)
{
    // Positions 1-based as in the rules: i walks 1..L.
    QString result(QChar(0x00B6));
    const qsizetype L = text.size();
    qsizetype start = 1;
    bool pending = false;
    auto at = [&](qsizetype i) { return text[i - 1]; };
    for (qsizetype i = 1; i <= L; ++i) {
        if (!pending)
            start = i;
        bool endReached = false;
        while (at(i) != u'.') {
            ++i;
            if (i >= L) {
                endReached = true;
                break;
            }
        }
        const QString piece = text.mid(start - 1, qMin(i, L) - start + 1);
        if (isSentenceEnd(piece, text, endReached)) {
            result += piece + QChar(0x00B6);
            pending = false;
            ++i;
        } else {
            pending = true;
        }
    }
    return result;
}

QString removeEntityText(const QString &text)
{
    QString current = text;
    for (const char *pattern : {"\\&(\\w)+\\;", "(\\&+\\#(\\w)+\\;)"}) {
        const QRegularExpression re(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
        QStringList texts;
        for (auto it = re.globalMatch(current); it.hasNext();)
            texts.append(it.next().captured(0));
        for (const QString &what : std::as_const(texts))
            current.replace(what, QString(), Qt::CaseInsensitive);
    }
    return current;
}

QString randomPage(quint32 seed, int pieces)
{
    static const QStringList bits = {"<p>",
                                     "</p>",
                                     "<div class=box>",
                                     "</div>",
                                     "<br>",
                                     "<BR/>",
                                     "<a href='x.html'>",
                                     "</a>",
                                     "<b>",
                                     "</b>",
                                     "<span style='color:red'>",
                                     "</span>",
                                     "<!-- note -->",
                                     "<!--",
                                     "-->",
                                     "<script>var a=1;</script>",
                                     "<SCRIPT type=x>if(a<b){}</SCRIPT>",
                                     "<style>p{}</style>",
                                     "<noscript>No.</noscript>",
                                     "<title>Page</title>",
                                     "<title lang=en>T</title>",
                                     "&nbsp;",
                                     "&NBSP;",
                                     "&amp;",
                                     "&amp;lt;",
                                     "&lt;",
                                     "&gt;",
                                     "&quot;",
                                     "&#8217;",
                                     "&#8220;",
                                     "&copy;",
                                     "&&#169;",
                                     "&&&#x;",
                                     "&foo;",
                                     "\u201C",
                                     "\u201D",
                                     "\u2013",
                                     "\u00E9",
                                     "\u00C4",
                                     "\u00E2\u20AC\u2122",
                                     "\u2019",
                                     " class=item",
                                     "class=x",
                                     "  ",
                                     "\r\n",
                                     "\n\r\n\r",
                                     "\t",
                                     " v:shape=\"a\"",
                                     "<o:p></o:p>",
                                     "<td>&nbsp;</td>",
                                     "<i><b>&nbsp;</b></i>",
                                     "<",
                                     ">",
                                     ". ",
                                     ".",
                                     ". ",
                                     ". ",
                                     "Manimetatag",
                                     "<p class=lead>",
                                     "<img src=\"a.png\">",
                                     "</body>",
                                     "<body>",
                                     "42",
                                     "7"};
    static const QStringList words = {"The",    "river", "flows",   "Quietly", "past",    "old",
                                      "Mills",  "and",   "bridges", "Every",   "morning", "fishermen",
                                      "gather", "near",  "the",     "water",   "A",       "long",
                                      "winter", "ended", "early",   "This",    "town",    "remembers"};
    QRandomGenerator rng(seed);
    QString page;
    for (int k = 0; k < pieces; ++k) {
        if (rng.bounded(3) == 0)
            page += bits[rng.bounded(int(bits.size()))];
        else
            page += words[rng.bounded(int(words.size()))] + QLatin1Char(' ');
    }
    return page;
}

QString randomProse(quint32 seed, int count)
{
    static const QStringList words = {"The",
                                      "quiet",
                                      "river",
                                      "flows",
                                      "past",
                                      "Old",
                                      "mills",
                                      "and",
                                      "a",
                                      "Bridge",
                                      "every",
                                      "Morning",
                                      "near",
                                      "\u00C9cole",
                                      "water",
                                      "It",
                                      "is",
                                      "long",
                                      "\u201CQuoted\u201D",
                                      "x",
                                      "B",
                                      "fishermen",
                                      "gather",
                                      "To"};
    QRandomGenerator rng(seed);
    QString text;
    for (int k = 0; k < count; ++k) {
        text += words[rng.bounded(int(words.size()))];
        const int r = rng.bounded(10);
        if (r == 0)
            text += QLatin1String(". ");
        else if (r == 1)
            text += QLatin1String(".");
        else
            text += QLatin1Char(' ');
    }
    return text;
}

QString corpusDir()
{
    return QStringLiteral(VELMORA_CORPUS_DIR);
}

QList<CorpusPage> corpusPages()
{
    QList<CorpusPage> pages;
    const QDir dir(corpusDir() + QStringLiteral("/web"));
    const QStringList names = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        pages.append({name.chopped(5), velmora::decodePage(file.readAll())});
    }
    return pages;
}

} // namespace oracle
