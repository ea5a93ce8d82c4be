/*
 * Literal reference versions of text-extraction steps, written as plain loops and regular
 * expressions, together with seeded generators of random input for them. replaceHTMLTags applies a
 * fixed list of patterns in order, and each pattern replaces its matches with the word
 * manimetatag. divideIntoSentences splits text at periods by the isSentenceEnd rule, and
 * removeEntityText deletes character references. removeCitationMarks and pageHeadings share
 * tagsOf, which lists matching tags with their offsets; removeCitationMarks also reads a tag's
 * first class attribute through hasClass. corpusPages loads the stored web pages through
 * velmora::decodePage.
 */
#include "literal_oracle.h"

#include "extract/html_cleaner.h"
#include "extract/page_decoder.h"
#include "text/apparatus_headings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace oracle {

namespace {

// The characters spelled out for \s in the patterns passed through withSpace: the ASCII blanks
// plus the Unicode spaces listed, so these patterns do not rely on how the engine defines \s.
const char *const kSpace =
    "[\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]";

// Replaces every occurrence of the two characters \s with kSpace; the patterns that use [\s\S] are
// not passed through it.
QString withSpace(QString pattern)
{
    return pattern.replace(QLatin1String("\\s"), QLatin1String(kSpace));
}

// Built once on first use. replaceHTMLTags applies these in this order, each to the text the
// previous one left, so a later pattern sees the manimetatag words that earlier ones inserted
// instead of the tags they replaced.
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

// Decides whether piece, a run of text ending at a period, closes a sentence. It is true at the
// end of the text or when nothing follows piece. Otherwise only a space followed by an ASCII
// capital ends it, and only for pieces of 26 to 499 characters. For text "A b. C", piece "A b." is
// followed by a space and C, but it has 4 characters, so it does not end a sentence.
bool isSentenceEnd(const QString &piece, const QString &text, bool endOfText)
{
    if (endOfText)
        return true;
    // Looks up the first case-insensitive occurrence of piece, not the position it was cut from,
    // so a repeated piece is judged by what follows its first occurrence.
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

// Returns the text with every match of each tag pattern replaced by manimetatag, or an empty
// string if a pattern does not compile. For "<b>Hi</b>" the result is manimetatagHimanimetatag.
QString replaceHTMLTags(const QString &text)
{
    QString current = text;
    for (const QString &pattern : tagPatterns()) {
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        QStringList texts;
        qsizetype offset = 0;
        while (true) {
            const QRegularExpressionMatch m = re.match(current, offset);
            // An invalid match means the pattern did not compile, and the whole result is then
            // empty.
            if (!m.isValid())
                return QString();
            if (!m.hasMatch())
                break;
            texts.append(m.captured(0));
            offset = m.capturedEnd(0);
        }
        // All matches are collected first; each matched text is then replaced wherever it occurs,
        // case-insensitively, even where the scan did not match it. A text collected twice is
        // removed entirely by its first replacement.
        for (const QString &what : texts)
            current.replace(what, QStringLiteral("manimetatag"), Qt::CaseInsensitive);
    }
    return current;
}

// Splits text into sentences and joins them after a leading U+00B6 mark, each sentence followed by
// another mark; empty text yields the mark alone. A piece runs from start to the next period. When
// isSentenceEnd rejects the piece, pending keeps start, so the next pass extends the same piece to
// the following period.
QString divideIntoSentences(const QString &text)
{
    // Positions 1-based as in the rules: i walks 1..L.
    QString result(QChar(0x00B6));
    const qsizetype L = text.size();
    qsizetype start = 1;
    bool pending = false;
    // Maps the 1-based positions to QString indices.
    auto at = [&](qsizetype i) { return text[i - 1]; };
    for (qsizetype i = 1; i <= L; ++i) {
        if (!pending)
            start = i;
        bool endReached = false;
        // Stops at a period or when i reaches L; in the second case the last character is not
        // tested and the piece runs to the end of the text.
        while (at(i) != u'.') {
            ++i;
            if (i >= L) {
                endReached = true;
                break;
            }
        }
        // Worked case for "A b. C" (L = 6): the first pass stops at the period with i = 4, giving
        // piece "A b.", which is rejected. The next pass keeps start 1, runs to i = 6 and appends
        // "A b. C" as one sentence.
        const QString piece = text.mid(start - 1, qMin(i, L) - start + 1);
        if (isSentenceEnd(piece, text, endReached)) {
            result += piece + QChar(0x00B6);
            pending = false;
            // Together with the loop step, this skips the character after the period, normally a
            // space, so no sentence starts with it.
            ++i;
        } else {
            pending = true;
        }
    }
    return result;
}

// Deletes named references such as &amp; first, then numeric ones with any run of leading
// ampersands, such as &&#169;. Each is collected before removal and removed everywhere,
// case-insensitively. There is only one pass: "&amp;lt;" loses &amp; and leaves "lt;".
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

// Builds a page from pieces random fragments, and the same seed always gives the same page. About
// a third of the pieces are markup, entity or punctuation fragments, including comment halves,
// stray angle brackets and Manimetatag. The rest are words, each followed by a space.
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

// Emits count words from a seeded generator. Each word is followed by ". " one time in ten, by a
// bare period one time in ten, and by a space otherwise; some words are capitalised and some are
// very short.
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

namespace {

// One tag found by tagsOf. start is the offset of its '<', and end is the offset just past its
// closing '>'.
struct Tag
{
    qsizetype start;
    qsizetype end;
    QString name; // lower case
    bool closing;
};

// The tags of the given names, one global match after the other: "<name" and a blank, "/" or
// ">" up to the next ">"; "</name", blanks, ">".
QList<Tag> tagsOf(const QString &page, const QString &names)
{
    static const QString blank = QStringLiteral("[ \\t\\n\\f\\r]");
    // %1 is the names alternation in both branches and %2 is the blank class. The lookahead keeps
    // <navx> from counting as nav. [^>]* ends a tag at its first '>', even one inside a quoted
    // attribute. A closing tag needs its '>', so "</h1" alone is not listed.
    const QRegularExpression re(QStringLiteral("<(%1)(?=%2|/|>)[^>]*>|</(%1)%2*>").arg(names, blank),
                                QRegularExpression::CaseInsensitiveOption);
    QList<Tag> tags;
    QRegularExpressionMatchIterator it = re.globalMatch(page);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only the closing branch sets group 2.
        const bool closing = !m.captured(2).isEmpty();
        tags.append({m.capturedStart(), m.capturedEnd(), (closing ? m.captured(2) : m.captured(1)).toLower(),
                     closing});
    }
    return tags;
}

// True when the tag's first class attribute holds className as a separate, case-sensitive token;
// later class attributes are ignored. <sup id=c class='noprint reference'> gives true for
// reference, while <sup class="references"> gives false. <span class="x" class="mw-editsection">
// gives false for mw-editsection.
bool hasClass(const QString &tag, const QString &className)
{
    // The first class attribute: attributes before it are skipped as name=value pairs.
    static const QRegularExpression attribute(
        QStringLiteral("^[ \\t\\n\\f\\r/]*([^ \\t\\n\\f\\r/>][^ \\t\\n\\f\\r/=>]*)[ \\t\\n\\f\\r]*(=[ "
                       "\\t\\n\\f\\r]*(\"[^\"]*\"?|'[^']*'?|[^ \\t\\n\\f\\r>]*))?"));
    QString rest = tag.mid(1, tag.size() - 2); // without "<" and ">"
    const qsizetype nameEnd = rest.indexOf(QRegularExpression(QStringLiteral("[ \\t\\n\\f\\r/]")));
    // A tag with no blank or slash after its name has no attributes, so the result is false.
    rest = nameEnd < 0 ? QString() : rest.mid(nameEnd);
    while (true) {
        const QRegularExpressionMatch m = attribute.match(rest);
        if (!m.hasMatch() || m.capturedLength(0) == 0)
            return false;
        if (m.captured(1).compare(QLatin1String("class"), Qt::CaseInsensitive) == 0) {
            QString value = m.captured(3);
            // Strips the opening quote and a matching closing quote when present; an unterminated
            // quoted value keeps the rest of the tag text.
            if (value.startsWith(u'"') || value.startsWith(u'\'')) {
                const QChar quote = value[0];
                value = value.mid(1);
                if (value.endsWith(quote))
                    value.chop(1);
            }
            return value.split(QRegularExpression(QStringLiteral("[ \\t\\n\\f\\r]+")), Qt::SkipEmptyParts)
                .contains(className);
        }
        rest = rest.mid(m.capturedLength(0));
    }
}

} // namespace

// Returns the page without each sup element of class reference and each span element of class
// mw-editsection, from the opening tag through the closing tag that balances it. Nesting is
// counted over tags of the same name only, and an element that never balances is kept.
QString removeCitationMarks(const QString &page)
{
    const QList<Tag> tags = tagsOf(page, QStringLiteral("sup|span"));
    // Characters are flagged rather than cut, so the offsets from tagsOf stay valid, and nested or
    // overlapping removals just flag the same characters again.
    QList<bool> removed(page.size(), false);
    for (qsizetype t = 0; t < tags.size(); ++t) {
        if (tags[t].closing)
            continue;
        const QString className =
            tags[t].name == u"sup" ? QStringLiteral("reference") : QStringLiteral("mw-editsection");
        if (!hasClass(page.mid(tags[t].start, tags[t].end - tags[t].start), className))
            continue;
        int count = 0;
        for (qsizetype u = t; u < tags.size(); ++u) {
            if (tags[u].name != tags[t].name)
                continue;
            // For a<sup class=reference><sup>1</sup></sup>b the count runs 1, 2, 1, 0, so
            // everything between a and b is removed.
            count += tags[u].closing ? -1 : 1;
            if (count == 0) {
                for (qsizetype k = tags[t].start; k < tags[u].end; ++k)
                    removed[k] = true;
                break;
            }
        }
    }
    QString out;
    for (qsizetype k = 0; k < page.size(); ++k) {
        if (!removed[k])
            out += page[k];
    }
    return out;
}

// Lists, in page order, cleaned h1 and h2 heading texts shorter than 50 characters, taken from
// headings outside nav, header, footer and aside elements.
QStringList pageHeadings(const QString &page)
{
    const QList<Tag> tags = tagsOf(page, QStringLiteral("h1|h2|nav|header|footer|aside"));
    QHash<QString, int> open;
    QStringList headings;
    int taken = 0;
    for (const Tag &tag : tags) {
        if (tag.name != u"h1" && tag.name != u"h2") {
            // Open counts of the enclosing elements; a heading is skipped while any of them is
            // above zero.
            open[tag.name] += tag.closing ? -1 : 1;
            continue;
        }
        if (tag.closing || open.value("nav") > 0 || open.value("header") > 0 || open.value("footer") > 0 ||
            open.value("aside") > 0)
            continue;
        // The heading ends at the next "</h1" or "</h2" of the same name, found by plain search,
        // so a closing tag without '>' also ends it. A heading with no such text is skipped.
        const qsizetype end = page.indexOf("</" + tag.name, tag.end, Qt::CaseInsensitive);
        if (end < 0)
            continue;
        QString text = page.mid(tag.end, end - tag.end);
        text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QString());
        // Decoding comes after tag stripping, so nothing the decoding yields is stripped as a tag.
        text = velmora::decodeCharacterReferences(text);
        text.replace(QRegularExpression(QStringLiteral("[ \\t\\r\\n\\x{A0}]+")), QStringLiteral(" "));
        while (text.startsWith(u' '))
            text.remove(0, 1);
        while (text.endsWith(u' '))
            text.chop(1);
        // Only one trailing colon or U+00B6 is dropped, together with the blanks before it. "<h2>
        // <b>History</b> :</h2>" gives " History :", then "History :", and finally History.
        if (text.endsWith(u':') || text.endsWith(u'\u00B6')) {
            text.chop(1);
            while (text.endsWith(u' '))
                text.chop(1);
        }
        if (text.isEmpty() || velmora::isApparatusHeading(text))
            continue;
        // Headings of 50 characters or more are left out, but they still count toward the limit of
        // ten below.
        if (text.size() < 50)
            headings.append(text);
        if (++taken == 10)
            break;
    }
    return headings;
}

// Builds a page only from random fragments of heading, landmark, sup and span tags, entities,
// blanks and heading words, and the same seed gives the same page. The 300-character run and the
// repeated entities push cleaned headings past the 50-character limit.
QString randomOutlinePage(quint32 seed, int pieces)
{
    static const QStringList bits = {"<h1>",
                                     "<H1 class=\"firstHeading\">",
                                     "<h2>",
                                     "<h2 id=x>",
                                     "<h2/>",
                                     "</h1>",
                                     "</H1 >",
                                     "</h2>",
                                     "</h2\n>",
                                     "</h1",
                                     "<h1 title=\"</h1>\">",
                                     "<h3>",
                                     "<nav>",
                                     "</nav>",
                                     "<NAV id=p>",
                                     "<header>",
                                     "</header>",
                                     "<footer class=f>",
                                     "</footer >",
                                     "<aside>",
                                     "</aside>",
                                     "<navx>",
                                     "<headers>",
                                     "<sup class=\"reference\">",
                                     "<sup id=c class='noprint reference'>",
                                     "<SUP CLASS=reference>",
                                     "<sup class=\"references\">",
                                     "<sup>",
                                     "</sup>",
                                     "</SUP >",
                                     "<span class=\"mw-editsection\">",
                                     "<span class=mw-editsection-bracket>",
                                     "<span class=\"x\" class=\"mw-editsection\">",
                                     "<span>",
                                     "</span>",
                                     "[1]",
                                     "edit",
                                     "References",
                                     "See also",
                                     "Contents",
                                     "Navigation menu",
                                     "Weblinks",
                                     "Einzelnachweise",
                                     "&nbsp;",
                                     "&amp;nbsp;",
                                     "&AMP;nbsp;",
                                     "&NBSP;",
                                     "&amp;",
                                     "&lt;",
                                     "&#8211;",
                                     "&quot;",
                                     "&",
                                     "nbsp;",
                                     "amp;",
                                     "lt;",
                                     "&amp;brvbar;",
                                     " ",
                                     "  ",
                                     "\t",
                                     "\r\n",
                                     "\u00A0",
                                     ":",
                                     "\u00B6",
                                     "<b>",
                                     "</b>",
                                     "<",
                                     ">",
                                     "<a href='#'>",
                                     "</a>",
                                     "History",
                                     "Early life",
                                     "Geschichte",
                                     "Stra\u00DFe",
                                     QString(300, u'x'),
                                     QStringLiteral("&amp;brvbar;").repeated(100),
                                     QStringLiteral("&nbsp; ").repeated(60)};
    QRandomGenerator rng(seed);
    QString page;
    for (int k = 0; k < pieces; ++k)
        page += bits[rng.bounded(int(bits.size()))];
    return page;
}

QString corpusDir()
{
    return QStringLiteral(VELMORA_CORPUS_DIR);
}

// Returns every .html file under the corpus web folder, in name order, as its name without the
// extension plus the text velmora::decodePage gives for its bytes. Files that cannot be opened are
// left out.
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
