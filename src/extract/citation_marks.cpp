#include "extract/citation_marks.h"

#include "extract/element_tags.h"

#include <QList>

namespace velmora {

QString RemoveCitationMarks(const QString &page)
{
    static const QList<QStringView> names = {u"sup", u"span"};
    static const QStringView classes[] = {u"reference", u"mw-editsection"};
    const QList<detail::ElementTag> tags = detail::elementTags(page, names);
    if (tags.isEmpty())
        return page;

    // Counting from a start tag until the count is back at zero pairs tags as a stack does: the
    // end tag that pops a start tag is its match.
    QList<qsizetype> matchEnd(tags.size(), -1);
    QList<qsizetype> open[2];
    for (qsizetype t = 0; t < tags.size(); ++t) {
        QList<qsizetype> &stack = open[tags[t].name];
        if (!tags[t].closing)
            stack.append(t);
        else if (!stack.isEmpty())
            matchEnd[stack.takeLast()] = tags[t].end;
    }

    // The removed stretches, in page order, merged where they meet or overlap.
    QString out;
    qsizetype copied = 0;
    for (qsizetype t = 0; t < tags.size(); ++t) {
        const detail::ElementTag &tag = tags[t];
        if (matchEnd[t] < 0 || matchEnd[t] <= copied)
            continue;
        const QStringView startTag = QStringView(page).mid(tag.start, tag.end - tag.start);
        if (!detail::classListHolds(startTag, classes[tag.name]))
            continue;
        if (out.isNull())
            out.reserve(page.size());
        if (tag.start > copied)
            out.append(QStringView(page).mid(copied, tag.start - copied));
        copied = matchEnd[t];
    }
    if (out.isNull() && copied == 0)
        return page;
    out.append(QStringView(page).mid(copied));
    return out;
}

} // namespace velmora
