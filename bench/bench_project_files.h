/*
 * Builds in memory the bytes of project files that are costly to open, and writes them to disk.
 * Each case pairs a name with a generator that is called only when its bytes are wanted.
 * projectWith places raw keyword, article, sentence and address content into the element layout
 * the cases share, while one case builds its bytes through projectFileBytes instead. The case list
 * is built once, on the first call of projectFileCases, and later calls share it.
 */
#pragma once

#include "store/project_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

// Project files that are costly to open, for the memory figures of bench_project_file and
// bench_ui: opening one should cost at most ten times its size plus 50 MB.
namespace velmora::bench {

struct ProjectFileCase
{
    const char *name;
    std::function<QByteArray()> bytes;
};

inline QByteArray projectWith(const QByteArray &keywords, const QByteArray &article, const QByteArray &sentences,
                              const QByteArray &urls)
{
    // Arguments are inserted as given, without escaping, so each caller supplies content already
    // in the file's form.
    return "<?xml version=\"1.0\"?>\r\n<VLM><Keywords>" + keywords + "</Keywords><Article>" + article +
           "</Article><Sentences>" + sentences + "</Sentences><URL>" + urls + "</URL></VLM>\r\n";
}

inline const QList<ProjectFileCase> &projectFileCases()
{
    static const QList<ProjectFileCase> cases = {
        {"every list at its limit, entries of one character",
         [] {
             const QByteArray pilcrow = "\xc2\xb6";
             // Each list holds 100,000 one-character entries, each followed by the pilcrow bytes.
             // The article holds 49,999 paragraphs.
             return projectWith(QByteArray("a,").repeated(100000) + "__k",
                                "{\\rtf1 " + QByteArray("x\\par ").repeated(49999) + "}",
                                ("a" + pilcrow).repeated(100000), ("u" + pilcrow).repeated(100000));
         }},
        {"100,000 sentences of 560 characters",
         [] {
             QStringList sentences;
             QStringList urls;
             for (int i = 0; i < 100000; ++i) {
                 sentences.append(QStringLiteral("Sentence %1 about green tea. ").arg(i, 6, 10, QLatin1Char('0')).repeated(16));
                 urls.append(QStringLiteral("http://example.com/page%1.html").arg(i % 20));
             }
             return projectFileBytes({QStringLiteral("Introduction")}, QStringLiteral("green tea"), sentences,
                                     urls, QString());
         }},
        {"an article of 50,000 lines of 1,200 characters",
         [] {
             // Each line is 22 + 84 × 14 = 1,198 characters of text, then \par and a newline, and
             // 49,999 such lines form the article.
             const QByteArray line = "Words of the article, " + QByteArray("one more word ").repeated(84) + "\\par\n";
             return projectWith("__green tea", "{\\rtf1\\ansi " + line.repeated(49999) + "}", "", "");
         }},
        {"21,000,000 sentences of one character (refused)",
         [] {
             // 21,000,000 entries of three bytes each make 63,000,000 bytes of sentences.
             return projectWith("__tea", "", QByteArray("a\xc2\xb6").repeated(21000000), "");
         }},
    };
    return cases;
}

inline bool writeProjectFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written; a short write gives false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace velmora::bench
