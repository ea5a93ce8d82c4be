/*
 * Builds the page digest as a chain of separate whole-text passes, the form the fused digest code
 * is tested against. digestByPasses removes citation marks only under today's web rules. It then
 * builds a prefix from the title and the description value and appends the body. Next come
 * replaceTagsByPatterns, replaceEntitiesByRows and the shared clean-up, sentence and length steps,
 * in a fixed order. The keywords value and the digest marker go in front. Each tag pass replaces
 * its matches with the tag marker, so later passes see the markers that earlier ones left.
 */
#include "pass_chain.h"

#include "extract/citation_marks.h"
#include "extract/html_cleaner.h"
#include "extract/match_replacement.h"
#include "extract/page_digest.h"
#include "extract/tag_matchers.h"
#include "text/string_rules.h"

#include <QRegularExpression>

#include <utility>

using namespace velmora;
using namespace velmora::detail;

namespace oracle {

namespace {

// `\s` alone stands for ECMAScript's white space ("[\s\S]" is any character).
QRegularExpression pattern(const char *text)
{
    // A pattern holding "[\s\S]" keeps every "\s" as written. Any other pattern has each "\s"
    // swapped for the ECMAScript space class. For example, classAttr "\s?class=\w+" gets the
    // class, while the element patterns do not. The swap matches the exact text "\s" and
    // case-sensitively, so "\S" is never touched.
    QString p = QString::fromLatin1(text);
    if (!p.contains(QLatin1String("[\\s\\S]")))
        p.replace(QLatin1String("\\s"), QLatin1String(kEcmaSpaceClass));
    // Every pattern built here ignores case; optimize compiles it once, up front, for the static
    // instances below.
    QRegularExpression re(p, QRegularExpression::CaseInsensitiveOption);
    re.optimize();
    return re;
}

// Finds the first case-insensitive occurrence of what, skips it plus one character (the opening
// quote), and reads up to the next '"' or the page end. For example, with what = `Keywords"
// content=` (18 characters) and a page holding `Keywords" content="dog, tea"`, from lands just
// past the quote and the result is "dog, tea". A missing key, or a key at the very end, gives a
// null string.
QString attributeValueAfter(const QString &page, QLatin1String what)
{
    const qsizetype at = page.indexOf(what, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype from = at + what.size() + 1;
    if (from >= page.size())
        return QString();
    qsizetype to = page.indexOf(u'"', from);
    if (to < 0)
        to = page.size();
    return page.mid(from, to - from);
}

// Returns the trimmed text between the '>' that ends the first "<body" tag and the last "</body>".
// If "<body" or its '>' is missing, the result is a null string. A missing end tag, or one that
// lies before the start, takes the rest of the page. For example, "<BODY class=x>prose" gives
// start 14, end 0 → size, so the result is "prose".
QString bodyOf(const QString &html)
{
    const qsizetype open = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return QString();
    const qsizetype close = html.indexOf(u'>', open + 5);
    if (close < 0)
        return QString();
    const qsizetype start = close + 1;
    qsizetype end = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    if (end < 0)
        end = 0;
    if (end - start < 1)
        end = html.size();
    return trimBlanks(html.mid(start, end - start));
}

} // namespace

// Rows run in order, and each one works on the output of the rows before it. So "&amp;lt;" becomes
// "&lt;" at the &amp; row and then "<" at the &lt; row. Likewise, "&#8220;" yields U+201C after
// the row that turns U+201C into "&ldquo;" has already run, so that character stays.
QString replaceEntitiesByRows(const QString &text)
{
    // Row by row, each a replacement of every occurrence; all without regard to case except the
    // deletion of "&nbsp;".
    static const std::pair<const char16_t *, const char16_t *> rows[] = {
        {u"\u201C", u"&ldquo;"}, {u"\u201D", u"&rdquo;"}, {u"\u2013", u"&mdash;"}, {u"&quot;", u"\""},
        {u"&amp;", u"&"},         {u"&lt;", u"<"},          {u"&gt;", u">"},          {u"&brvbar;", u"|"},
        {u"&nbsp;", u""},         {u"&copy;", u"\u00A9"},   {u"&laquo;", u"\u00AB"},  {u"&not;", u"\u00AC"},
        {u"&reg;", u"\u00AE"},    {u"&raquo;", u"\u00BB"},  {u"&#8211;", u"\u2013"},  {u"&#8212;", u"\u2014"},
        {u"&#8216;", u"\u2018"},  {u"&#8217;", u"\u2019"},  {u"&#8218;", u"\u201A"},  {u"&#8220;", u"\u201C"},
        {u"&#8221;", u"\u201D"},  {u"&#8222;", u"\u201E"},  {u"&#8224;", u"\u2020"},  {u"&#8226;", u"\u2022"},
        {u"&#8230;", u"\u2026"},  {u"&#8240;", u"\u2030"},  {u"&#8364;", u"\u20AC"},  {u"&#8482;", u"\u2122"},
        {u"\u00E2\u20AC\u2122", u"'"},
    };
    QString current = text;
    for (const auto &[what, with] : rows) {
        const QString w = QString::fromUtf16(what);
        // Only the "&nbsp;" deletion is case-sensitive, so "&NBSP;" passes through unchanged.
        current.replace(w, QString::fromUtf16(with), w == QLatin1String("&nbsp;") ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    return current;
}

QString replaceTagsByPatterns(const QString &text)
{
    // "+?" needs at least one character inside, so "<!---->" cannot end at its own "-->". The
    // match runs on to the next "-->" in the text.
    static const QRegularExpression comment = pattern("<!--[\\s\\S]+?-->");
    static const QRegularExpression title = pattern("<title>[\\s\\S]+?</title>");
    static const QRegularExpression script = pattern("<script[\\s\\S]+?</script>");
    static const QRegularExpression noscript = pattern("<noscript>[\\s\\S]+?</noscript>");
    static const QRegularExpression style = pattern("<style[\\s\\S]+?</style>");
    static const QRegularExpression classAttr = pattern("\\s?class=\\w+");
    // Two or more LF-then-CR pairs in a row; CR LF line ends alone do not match.
    static const QRegularExpression lineBreaks = pattern("(\\n\\r){2,}");
    const QString marker = QString::fromUtf16(kTagMarker);
    QString current = text;
    const std::pair<const QRegularExpression *, QStringView> elements[] = {
        {&comment, u"-->"},          {&title, u"</title>"}, {&script, u"</script>"},
        {&noscript, u"</noscript>"}, {&style, u"</style>"},
    };
    for (const auto &[re, closer] : elements) {
        // A lazy element pattern cannot match past the last closing text.
        const qsizetype end = endOfLast(current, closer);
        // Every element pattern ends with its closing text, so when that text is absent (negative
        // end) the pass is skipped, since no match can exist.
        if (end >= 0)
            current = replaceMatchTexts(current, collectMatches(*re, current, end), marker);
    }
    // The order matters: each pass searches the text left by the previous one, markers included,
    // so moving a pass changes which stretches are matched.
    current = replaceMatchTexts(current, collectMatches(classAttr, current), marker);
    current = replaceMatchTexts(current, styleAttributeMatches(current), marker);
    current = replaceTagTexts(current, tagStretches(current), marker);
    current = replaceMatchTexts(current, nbspRunMatches(current), marker);
    current = replaceMatchTexts(current, vmlAttributeMatches(current), marker);
    current = replaceMatchTexts(current, collectMatches(lineBreaks, current), marker);
    return current;
}

QString digestByPasses(const QString &input, TextRules rules)
{
    // Under the original rules the page goes on with its citation marks and edit links intact.
    const QString page = rules == TextRules::TodaysWeb ? RemoveCitationMarks(input) : input;
    QString prefix;
    const qsizetype titleStart = page.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
    const qsizetype titleEnd = page.indexOf(QLatin1String("</title>"), 0, Qt::CaseInsensitive);
    // The first "<title>" and first "</title>" are used, and the title needs at least one
    // character; 7 is the length of "<title>". For example, "<title>T</title>" gives titleEnd 8 >
    // 7 and prefix "T. ".
    if (titleStart >= 0 && titleEnd >= 0 && titleEnd > titleStart + 7)
        prefix = trimBlanks(page.mid(titleStart + 7, titleEnd - titleStart - 7)) + QLatin1String(". ");
    // The keywords value is not part of the text; it is only placed in front of the digest marker
    // at the end.
    const QString keywords = attributeValueAfter(page, QLatin1String("Keywords\" content="));
    prefix += attributeValueAfter(page, QLatin1String("Description\" content="));

    // The ". " separator is added even when the prefix is empty, so the digest text always starts
    // with a sentence end before the body.
    QString text = prefix + QLatin1String(". ") + bodyOf(page);
    text = replaceTagsByPatterns(text);
    text = replaceEntitiesByRows(text);
    text = trimBlanks(text);
    text = RemoveControlCharacters(text);
    // Each tag marker becomes a sentence break. This must come after the entity and
    // control-character passes, so those passes never see the break text.
    text = replaceUntilGone(text, QString::fromUtf16(kTagMarker), QStringLiteral(". "));
    text = replaceUntilGone(text, QStringLiteral("  "), QStringLiteral(" "));
    text = DivideIntoSentences(text);
    text = RemoveSentenceWithInvalidCharacter(text, rules);
    text = RemoveEntityText(text);
    // Collapses the empty sentences that adjacent breaks leave, before sentences are dropped by
    // length.
    text = replaceUntilGone(text, QStringLiteral(". ."), QStringLiteral("."));
    text = RemoveSentenceWithInvalidLength(text);
    // The keywords come first, then the digest marker, then the cleaned sentences.
    return keywords + QString::fromUtf16(kDigestMarker) + text;
}

} // namespace oracle
