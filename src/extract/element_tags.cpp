/*
 * Finds the start and end tags of chosen elements in one forward scan, and reads the class list of
 * a start tag; names are compared with letter case ignored through startsWithName. elementTags
 * tries the names in list order at each "<" and takes the first that fits. It then resumes past
 * that tag's ">", so text inside a found tag is never rescanned; a "<" that fits no name resumes
 * one character on. classListHolds parses the attributes of one start tag by hand.
 */
#include "extract/element_tags.h"

namespace velmora::detail {

bool startsWithName(QStringView text, qsizetype at, QStringView lowerName)
{
    if (at < 0 || text.size() - at < lowerName.size())
        return false;
    for (qsizetype k = 0; k < lowerName.size(); ++k) {
        const char16_t c = text[at + k].unicode();
        const char16_t want = lowerName[k].unicode();
        if (c == want)
            continue;
        // An ASCII unit matches only as the upper-case form of the wanted letter, e.g. 'S' for
        // 's'; any other non-equal ASCII unit fails, and only non-ASCII units go through Qt's
        // folding.
        if (c < 0x80) {
            if (!(c >= u'A' && c <= u'Z' && c + 32 == want))
                return false;
        } else if (QChar::toCaseFolded(c) != want) {
            return false;
        }
    }
    return true;
}

QList<ElementTag> elementTags(QStringView page, const QList<QStringView> &names)
{
    QList<ElementTag> tags;
    const qsizetype n = page.size();
    qsizetype nextClose = -1; // the next ">" found so far, reused while the search is before it
    qsizetype i = page.indexOf(u'<');
    // A "<" as the last character cannot open a tag, so the scan ends there.
    while (i >= 0 && i + 1 < n) {
        qsizetype resume = i + 1;
        if (page[i + 1] == u'/') {
            for (int k = 0; k < names.size(); ++k) {
                if (!startsWithName(page, i + 2, names[k]))
                    continue;
                qsizetype j = i + 2 + names[k].size();
                while (j < n && isHtmlBlank(page[j].unicode()))
                    ++j;
                // Blanks may stand before the ">" but not right after "</", so "</ sup>" is not
                // taken and the scan resumes one character after its "<".
                if (j < n && page[j] == u'>') {
                    tags.append({i, j + 1, k, true});
                    resume = j + 1;
                    break;
                }
            }
        } else {
            for (int k = 0; k < names.size(); ++k) {
                const qsizetype after = i + 1 + names[k].size();
                // The name must be followed by a blank, "/" or ">", so with the name "sup" the
                // text "<supx" is skipped rather than taken as a sup tag.
                if (after >= n || !startsWithName(page, i + 1, names[k]))
                    continue;
                const char16_t d = page[after].unicode();
                if (!isHtmlBlank(d) && d != u'/' && d != u'>')
                    continue;
                // The tag ends at the first ">" after the name, with quotes not respected, so a
                // ">" inside a quoted attribute value ends the tag there.
                if (nextClose < after)
                    nextClose = page.indexOf(u'>', after);
                if (nextClose < 0)
                    return tags; // no ">" is left: no tag of any kind can follow
                tags.append({i, nextClose + 1, k, false});
                resume = nextClose + 1;
                break;
            }
        }
        i = page.indexOf(u'<', resume);
    }
    return tags;
}

bool classListHolds(QStringView tag, QStringView className)
{
    // The attributes after the tag name: name, optional blanks, and "=" with a value.
    qsizetype end = tag.size();
    if (end > 0 && tag[end - 1] == u'>')
        --end;
    // Position 1 is just past the "<"; the tag name runs until a blank or "/".
    qsizetype pos = 1;
    while (pos < end && !isHtmlBlank(tag[pos].unicode()) && tag[pos] != u'/')
        ++pos;
    while (pos < end) {
        const char16_t c = tag[pos].unicode();
        if (isHtmlBlank(c) || c == u'/') {
            ++pos;
            continue;
        }
        const qsizetype nameStart = pos++;
        while (pos < end && !isHtmlBlank(tag[pos].unicode()) && tag[pos] != u'/' && tag[pos] != u'=')
            ++pos;
        const QStringView name = tag.mid(nameStart, pos - nameStart);
        while (pos < end && isHtmlBlank(tag[pos].unicode()))
            ++pos;
        QStringView value;
        if (pos < end && tag[pos] == u'=') {
            ++pos;
            while (pos < end && isHtmlBlank(tag[pos].unicode()))
                ++pos;
            if (pos < end && (tag[pos] == u'"' || tag[pos] == u'\'')) {
                const QChar quote = tag[pos++];
                qsizetype close = tag.indexOf(quote, pos);
                // When the value has no closing quote, it runs to the end of the tag.
                if (close < 0 || close > end)
                    close = end;
                value = tag.mid(pos, close - pos);
                pos = close + 1;
            } else {
                const qsizetype valueStart = pos;
                while (pos < end && !isHtmlBlank(tag[pos].unicode()))
                    ++pos;
                value = tag.mid(valueStart, pos - valueStart);
            }
        }
        // For className "reference", <sup class="mw-ref reference"> splits into "mw-ref" and
        // "reference" and answers true; any later class attribute is never read.
        if (name.size() == 5 && startsWithName(name, 0, u"class")) {
            // The first class attribute decides.
            qsizetype k = 0;
            while (k < value.size()) {
                while (k < value.size() && isHtmlBlank(value[k].unicode()))
                    ++k;
                const qsizetype wordStart = k;
                while (k < value.size() && !isHtmlBlank(value[k].unicode()))
                    ++k;
                if (k > wordStart && value.mid(wordStart, k - wordStart) == className)
                    return true;
            }
            return false;
        }
    }
    return false;
}

} // namespace velmora::detail
