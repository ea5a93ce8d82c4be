#include "extract/html_cleaner.h"

#include "extract/element_tags.h"
#include "extract/match_replacement.h"
#include "text/string_rules.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velmora {

namespace {

using detail::classAttributeMatches;
using detail::collectMatches;
using detail::elementMatches;
using detail::endOfLast;
using detail::InnerOpener;
using detail::replaceDelimitedMatches;
using detail::replaceStyleMatches;
using detail::replaceTagMatches;
using detail::TextMatch;
using detail::nbspRunMatches;
using detail::replaceMatchTexts;
using detail::replaceTagTexts;
using detail::startsWithName;
using detail::styleAttributeMatches;
using detail::tagStretches;
using detail::vmlAttributeMatches;

const QString kMarker = QString::fromUtf16(kTagMarker);

QRegularExpression makePattern(const QString &pattern)
{
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    re.optimize();
    return re;
}

QString withSpaceClass(const char *pattern)
{
    return QString::fromLatin1(pattern).replace(QLatin1String("\\s"), QLatin1String(kEcmaSpaceClass));
}

} // namespace

QString ExtractBodyHTML(const QString &html)
{
    const qsizetype open = indexOfFolded(html, u"<body");
    if (open < 0)
        return QString();
    const qsizetype close = html.indexOf(u'>', open + 5);
    if (close < 0)
        return QString();
    const qsizetype start = close + 1;
    qsizetype end = lastIndexOfFolded(html, u"</body>");
    if (end < 0)
        end = 0;
    if (end - start < 1)
        end = html.size();
    return trimBlanks(html.mid(start, end - start));
}

namespace {

const QRegularExpression &classAttributePattern()
{
    static const QRegularExpression classAttr = makePattern(withSpaceClass("\\s?class=\\w+"));
    return classAttr;
}

const QRegularExpression &lineBreakPattern()
{
    static const QRegularExpression lineBreaks = makePattern(QStringLiteral("(\\n\\r){2,}"));
    return lineBreaks;
}

// The steps after the element patterns, on text the engine accepts or (classes) on any text.
QString replaceAttributesAndTags(QString current, bool valid)
{
    current = replaceMatchTexts(current,
                                valid ? classAttributeMatches(current) : collectMatches(classAttributePattern(), current),
                                kMarker);
    QString replaced;
    const QList<TextMatch> styles = styleAttributeMatches(current);
    if (replaceStyleMatches(current, styles, kMarker, &replaced))
        current = replaced;
    else
        current = replaceMatchTexts(current, styles, kMarker);
    std::vector<InnerOpener> inner;
    const QList<TextMatch> tags = tagStretches(current, &inner);
    if (replaceTagMatches(current, tags, inner, kMarker, &replaced))
        current = replaced;
    else
        current = replaceTagTexts(current, tags, kMarker);
    current = replaceMatchTexts(current, nbspRunMatches(current), kMarker);
    current = replaceMatchTexts(current, vmlAttributeMatches(current), kMarker);
    current = replaceMatchTexts(current, collectMatches(lineBreakPattern(), current), kMarker);
    return current;
}

} // namespace

QString ReplaceHTMLTags(const QString &text)
{
    static const QRegularExpression comment = makePattern(QStringLiteral("<!--[\\s\\S]+?-->"));
    static const QRegularExpression title = makePattern(QStringLiteral("<title>[\\s\\S]+?</title>"));
    static const QRegularExpression script = makePattern(QStringLiteral("<script[\\s\\S]+?</script>"));
    static const QRegularExpression noscript = makePattern(QStringLiteral("<noscript>[\\s\\S]+?</noscript>"));
    static const QRegularExpression style = makePattern(QStringLiteral("<style[\\s\\S]+?</style>"));
    struct Element
    {
        const QRegularExpression *re;
        QStringView opener;
        QStringView closer;
    };
    const Element elements[] = {
        {&comment, u"<!--", u"-->"},
        {&title, u"<title>", u"</title>"},
        {&script, u"<script", u"</script>"},
        {&noscript, u"<noscript>", u"</noscript>"},
        {&style, u"<style", u"</style>"},
    };
    QString current = text;
    // The engine refuses text that is not valid UTF-16 (PatternFailure); replacements keep
    // surrogate pairs whole, so one look serves every pattern. Valid text is matched by hand.
    const bool valid = isValidUtf16(current);
    // Which openers occur at all. A replacement holds no "<" and no opener can run into one, so
    // an opener that the page lacks never appears later.
    bool present[std::size(elements)] = {};
    if (valid) {
        const QStringView v(current);
        for (qsizetype at = v.indexOf(u'<'); at >= 0; at = v.indexOf(u'<', at + 1)) {
            for (size_t k = 0; k < std::size(elements); ++k)
                present[k] = present[k] || startsWithName(v, at, elements[k].opener);
        }
    }
    for (size_t k = 0; k < std::size(elements); ++k) {
        const Element &element = elements[k];
        if (valid) {
            if (!present[k])
                continue;
            // One pass where every occurrence of a match's text is a match; otherwise match by
            // match.
            QList<TextMatch> matches;
            std::vector<InnerOpener> inner;
            elementMatches(current, element.opener, element.closer, &matches, &inner);
            QString replaced;
            if (replaceDelimitedMatches(current, matches, inner, element.opener.size() + 1 + element.closer.size(),
                                        kMarker, &replaced))
                current = replaced;
            else
                current = replaceMatchTexts(current, matches, kMarker);
            continue;
        }
        // A lazy element pattern cannot match past the last closing text, so the search stops
        // there (starts after it would each scan to the end of the text and fail).
        const qsizetype end = endOfLast(current, element.closer);
        if (end < 0)
            continue;
        current = replaceMatchTexts(current, collectMatches(*element.re, current, end), kMarker);
    }
    return replaceAttributesAndTags(current, valid);
}

namespace {

struct EntityRule
{
    const char16_t *what;
    const char16_t *with;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
};

// The entity table, applied row by row. The first three rows turn quotes and a dash into
// references and the last one mends an apostrophe decoded in the wrong code page; the rows between
// turn a character reference into its character (the non-breaking space into nothing).
const EntityRule kEntityRules[] = {
    {u"\u201C", u"&ldquo;"},
    {u"\u201D", u"&rdquo;"},
    {u"\u2013", u"&mdash;"},
    {u"&quot;", u"\""},
    {u"&amp;", u"&"},
    {u"&lt;", u"<"},
    {u"&gt;", u">"},
    {u"&brvbar;", u"|"},
    {u"&nbsp;", u"", Qt::CaseSensitive},
    {u"&copy;", u"\u00A9"},
    {u"&laquo;", u"\u00AB"},
    {u"&not;", u"\u00AC"},
    {u"&reg;", u"\u00AE"},
    {u"&raquo;", u"\u00BB"},
    {u"&#8211;", u"\u2013"},
    {u"&#8212;", u"\u2014"},
    {u"&#8216;", u"\u2018"},
    {u"&#8217;", u"\u2019"},
    {u"&#8218;", u"\u201A"},
    {u"&#8220;", u"\u201C"},
    {u"&#8221;", u"\u201D"},
    {u"&#8222;", u"\u201E"},
    {u"&#8224;", u"\u2020"},
    {u"&#8226;", u"\u2022"},
    {u"&#8230;", u"\u2026"},
    {u"&#8240;", u"\u2030"},
    {u"&#8364;", u"\u20AC"},
    {u"&#8482;", u"\u2122"},
    {u"\u00E2\u20AC\u2122", u"'"},
};
constexpr qsizetype kFirstReferenceRule = 3;
constexpr qsizetype kEndReferenceRules = qsizetype(std::size(kEntityRules)) - 1;

QString applyEntityRule(const QString &text, const EntityRule &rule)
{
    if (rule.cs == Qt::CaseSensitive) {
        QString out = text;
        out.replace(QString::fromUtf16(rule.what), QString::fromUtf16(rule.with), Qt::CaseSensitive);
        return out;
    }
    return replaceFolded(text, QStringView(rule.what), QStringView(rule.with));
}

// Which reference rows' texts occur in the text: one look at each "&" instead of a search per row.
void referencesPresent(QStringView text, bool (&present)[std::size(kEntityRules)])
{
    std::fill(std::begin(present), std::end(present), false);
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
        for (qsizetype i = kFirstReferenceRule; i < kEndReferenceRules; ++i) {
            const EntityRule &rule = kEntityRules[i];
            const QStringView what(rule.what);
            if (present[i] || text.size() - at < what.size())
                continue;
            present[i] = rule.cs == Qt::CaseSensitive ? text.mid(at, what.size()) == what
                                                      : startsWithName(text, at, what);
        }
    }
}

// The rows from..to-1 in order. A reference row whose text does not occur is skipped. Every
// reference text is "&", letters, digits or "#", then ";": only a row that puts in an "&" or
// deletes its text can make one occur where it did not, so the look is taken again after such a
// row has changed the text.
QString applyEntityRules(const QString &text, qsizetype from, qsizetype to)
{
    QString current = text;
    bool present[std::size(kEntityRules)] = {};
    bool known = false;
    for (qsizetype i = from; i < to; ++i) {
        const EntityRule &rule = kEntityRules[i];
        const bool reference = i >= kFirstReferenceRule && i < kEndReferenceRules;
        if (reference) {
            if (!known)
                referencesPresent(current, present);
            known = true;
            if (!present[i])
                continue;
        }
        const qsizetype before = current.size();
        current = applyEntityRule(current, rule);
        const QStringView with(rule.with);
        if (current.size() != before && (with.isEmpty() || with.contains(u'&')))
            known = false;
    }
    return current;
}

} // namespace

QString ReplaceHTMLEntities(const QString &text)
{
    return applyEntityRules(text, 0, qsizetype(std::size(kEntityRules)));
}

QString decodeCharacterReferences(const QString &text)
{
    return applyEntityRules(text, kFirstReferenceRule, kEndReferenceRules);
}

} // namespace velmora
