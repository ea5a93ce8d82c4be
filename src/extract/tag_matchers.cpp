#include "extract/tag_matchers.h"

#include "text/string_rules.h"

namespace velmora::detail {

namespace {

char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

// Whether text[at...] starts with the lower-case ASCII word `lower`, case ignored.
bool hasFoldedAt(QStringView text, qsizetype at, QStringView lower)
{
    if (at < 0 || at + lower.size() > text.size())
        return false;
    for (qsizetype k = 0; k < lower.size(); ++k) {
        if (fold(text[at + k].unicode()) != lower[k].unicode())
            return false;
    }
    return true;
}

} // namespace

qsizetype endOfLast(const QString &text, QStringView closer)
{
    const char16_t *t = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t first = closer[0].unicode();
    const char16_t second = closer[1].unicode();
    const QStringView v(text);
    for (qsizetype at = text.size() - closer.size(); at >= 0; --at) {
        if (t[at] == first && fold(t[at + 1]) == second && hasFoldedAt(v, at, closer))
            return at + closer.size();
    }
    return -1;
}

QList<TextMatch> collectMatches(const QRegularExpression &re, const QString &text, qsizetype end)
{
    QList<TextMatch> out;
    const QStringView subject = end < 0 ? QStringView(text) : QStringView(text).left(end);
    qsizetype offset = 0;
    // The subject is checked for valid UTF-16 once; later searches in the same subject skip it.
    QRegularExpression::MatchOptions options = QRegularExpression::NoMatchOption;
    while (offset <= subject.size()) {
        const QRegularExpressionMatch m = re.match(subject, offset, QRegularExpression::NormalMatch, options);
        if (!m.isValid())
            throw PatternFailure("regular expression failed: " + re.pattern().left(40).toStdString());
        if (!m.hasMatch())
            break;
        const qsizetype start = m.capturedStart(0);
        const qsizetype len = m.capturedLength(0);
        out.append({start, len});
        offset = start + (len > 0 ? len : 1);
        options = QRegularExpression::DontCheckSubjectStringMatchOption;
    }
    return out;
}

void elementMatches(const QString &text, QStringView opener, QStringView closer, QList<TextMatch> *matches,
                    std::vector<InnerOpener> *inner)
{
    const QStringView v(text);
    qsizetype open = indexOfFolded(v, opener);
    while (open >= 0) {
        // The body holds at least one character and the first closer after it ends the match. An
        // opener without a closer after it ends the search: no later opener has one either.
        const qsizetype close = indexOfFolded(v, closer, open + opener.size() + 1);
        if (close < 0)
            return;
        const qsizetype matchEnd = close + closer.size();
        const qsizetype match = matches->size();
        matches->append({open, matchEnd - open});
        open = indexOfFolded(v, opener, open + 1);
        for (; open >= 0 && open < matchEnd; open = indexOfFolded(v, opener, open + 1))
            inner->push_back({open, match});
    }
}

QList<TextMatch> tagStretches(const QString &text, std::vector<InnerOpener> *inner)
{
    QList<TextMatch> out;
    const char16_t *t = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype open = -1;
    std::vector<qsizetype> openers; // "<"s after `open` in the current stretch
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i];
        if (c == u'<') {
            if (open < 0)
                open = i;
            else
                openers.push_back(i);
        } else if (c == u'>' && open >= 0) {
            for (const qsizetype at : openers)
                inner->push_back({at, out.size()});
            openers.clear();
            out.append({open, i - open + 1});
            open = -1;
        }
    }
    return out;
}

// The tag pattern with its long list of alternatives matches exactly these stretches, because one
// alternative matches the empty text and none of them consumes a ">".
QList<TextMatch> tagStretches(const QString &text)
{
    QList<TextMatch> out;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        out.append({open, close - open + 1});
        from = close + 1;
    }
    return out;
}

namespace {

// "\s+<word>...": a white space run followed by an attribute. \s+ cannot give characters back
// to the non-space that follows it, so a match starts where the run before the attribute name
// starts (not before the end of the previous match) and a failed run is never rescanned: linear
// where the plain pattern is quadratic in the length of a run. Candidates are found from the
// anchor character `anchor`, which stands `anchorOffset` characters after the attribute start.
template <typename TailMatcher>
QList<TextMatch> spaceRunMatches(const QString &text, QChar anchor, qsizetype anchorOffset, TailMatcher tail)
{
    QList<TextMatch> out;
    const QStringView v(text);
    qsizetype done = 0; // end of the previous match
    qsizetype from = anchorOffset;
    while (true) {
        const qsizetype at = v.indexOf(anchor, from);
        if (at < 0)
            break;
        from = at + 1;
        const qsizetype r = at - anchorOffset;
        if (r <= done || !isEcmaSpace(v[r - 1].unicode()))
            continue;
        const qsizetype end = tail(v, r);
        if (end < 0)
            continue;
        qsizetype s = r - 1;
        while (s > done && isEcmaSpace(v[s - 1].unicode()))
            --s;
        out.append({s, end - s});
        done = end;
        from = qMax(from, end + anchorOffset);
    }
    return out;
}

// [^q]+q at body, the first character after an opening quote q; returns the end of the match
// or -1.
qsizetype quotedValueEnd(QStringView v, qsizetype body, char16_t quote)
{
    const qsizetype q = v.indexOf(quote, body);
    return q > body ? q + 1 : -1;
}

// style='[^']+' at r; returns the end of the match or -1.
qsizetype styleTail(QStringView v, qsizetype r)
{
    if (!hasFoldedAt(v, r, u"style='"))
        return -1;
    return quotedValueEnd(v, r + 7, u'\'');
}

// v:\w+="[^"]+" at r; returns the end of the match or -1.
qsizetype vmlTail(QStringView v, qsizetype r)
{
    const qsizetype n = v.size();
    if (!hasFoldedAt(v, r, u"v:"))
        return -1;
    qsizetype w = r + 2;
    while (w < n && isAsciiWordChar(v[w].unicode()))
        ++w;
    if (w == r + 2 || w + 1 >= n || v[w] != u'=' || v[w + 1] != u'"')
        return -1;
    return quotedValueEnd(v, w + 2, u'"');
}

} // namespace

// The leftmost match for an occurrence of "class=" followed by a word character takes the white
// space before it when there is one after the previous match; the word run is taken whole.
QList<TextMatch> classAttributeMatches(const QString &text)
{
    QList<TextMatch> out;
    const QStringView v(text);
    const qsizetype n = v.size();
    qsizetype done = 0; // end of the previous match
    for (qsizetype eq = v.indexOf(u'=', 5); eq >= 0; eq = v.indexOf(u'=', eq + 1)) {
        const qsizetype at = eq - 5;
        if (at < done || !hasFoldedAt(v, at, u"class"))
            continue;
        qsizetype end = eq + 1;
        while (end < n && isAsciiWordChar(v[end].unicode()))
            ++end;
        if (end == eq + 1)
            continue;
        const qsizetype start = at > done && isEcmaSpace(v[at - 1].unicode()) ? at - 1 : at;
        out.append({start, end - start});
        done = end;
        eq = end - 1;
    }
    return out;
}

QList<TextMatch> styleAttributeMatches(const QString &text)
{
    return spaceRunMatches(text, QChar(u'='), 5, styleTail);
}

QList<TextMatch> vmlAttributeMatches(const QString &text)
{
    return spaceRunMatches(text, QChar(u':'), 1, vmlTail);
}

// "(<[^>]+>)+&nbsp;(</\w+>)+". From a "<" the run of tags is fixed (each tag ends at the next
// ">"), and only the end of the whole run can be followed by "&nbsp;"; every start inside a run
// reaches the same run end, so a failed run is skipped whole.
QList<TextMatch> nbspRunMatches(const QString &text)
{
    QList<TextMatch> out;
    const QStringView v(text);
    const qsizetype n = v.size();
    qsizetype i = 0;
    while (true) {
        const qsizetype s = v.indexOf(u'<', i);
        if (s < 0)
            break;
        qsizetype pos = s;
        int tags = 0;
        bool noClose = false;
        while (pos < n && v[pos] == u'<') {
            const qsizetype e = v.indexOf(u'>', pos + 1);
            if (e < 0) {
                noClose = true;
                break;
            }
            if (e == pos + 1)
                break;
            pos = e + 1;
            ++tags;
        }
        if (tags == 0) {
            if (noClose)
                break;
            i = s + 1;
            continue;
        }
        qsizetype q = pos;
        int endTags = 0;
        if (hasFoldedAt(v, pos, u"&nbsp;")) {
            q = pos + 6;
            while (q + 3 < n && v[q] == u'<' && v[q + 1] == u'/' && isAsciiWordChar(v[q + 2].unicode())) {
                qsizetype w = q + 2;
                while (w < n && isAsciiWordChar(v[w].unicode()))
                    ++w;
                if (w >= n || v[w] != u'>')
                    break;
                q = w + 1;
                ++endTags;
            }
        }
        if (endTags > 0) {
            out.append({s, q - s});
            i = q;
        } else {
            i = pos;
        }
    }
    return out;
}

} // namespace velmora::detail
