/*
 * Builds the JSON that research and show print. writeWorkspaceJson hands its pieces in order to a
 * callback, and workspaceJson collects them into one string.
 */
#include "cli/json_output.h"

namespace velmora::cli {

QString jsonText(const QString &text)
{
    QString out = QStringLiteral("\"");
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString workspaceJson(const QString &keyword, const QStringList &subtopics, const QStringList &sentences,
                      const QStringList &urls, const std::optional<QString> &article)
{
    QString out;
    writeWorkspaceJson([&out](const QString &piece) { out += piece; }, keyword, subtopics, sentences, urls,
                       article);
    return out;
}

void writeWorkspaceJson(const std::function<void(const QString &)> &write, const QString &keyword,
                        const QStringList &subtopics, const QStringList &sentences, const QStringList &urls,
                        const std::optional<QString> &article)
{
    write(QStringLiteral("{\"keyword\": ") + jsonText(keyword) + QStringLiteral(", \"subtopics\": ["));
    for (qsizetype i = 0; i < subtopics.size(); ++i)
        write((i > 0 ? QStringLiteral(", ") : QString()) + jsonText(subtopics.at(i)));
    write(QStringLiteral("], \"sentences\": ["));
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        // Each sentence is paired with the url at the same index.
        write((i > 0 ? QStringLiteral(", ") : QString()) + QStringLiteral("{\"text\": ") + jsonText(sentences.at(i)) +
              QStringLiteral(", \"url\": ") + jsonText(urls.value(i)) + QLatin1Char('}'));
    }
    write(QStringLiteral("]"));
    // The "article" key appears only when an article is given, after the sentences.
    if (article)
        write(QStringLiteral(", \"article\": ") + jsonText(*article));
    // The object ends with a newline, so the output is one complete line.
    write(QStringLiteral("}\n"));
}

} // namespace velmora::cli
