// Times saving and opening large project files and reading large or hostile RTF articles.
#include "store/project_file.h"
#include "store/rtf.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

namespace {

template <typename F> double millis(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.vlm"));

    Workspace ws;
    QList<SentenceList::Row> rows;
    for (int i = 0; i < 100000; ++i)
        rows.append({QStringLiteral("Sentence %1 about green tea, its history and its taste.").arg(i),
                     QStringLiteral("http://example.com/page%1.html").arg(i % 20), false, 0});
    ws.sentences.append(rows);
    for (int i = 0; i < 200; ++i)
        ws.subtopics.append(QStringLiteral("Subtopic %1").arg(i));
    QString article;
    for (int i = 0; i < 5000; ++i)
        article += QStringLiteral("Line %1 of the article with café and € and Ω.\r\n").arg(i);
    ws.article = article;
    ws.keyword = QStringLiteral("green tea");

    std::printf("save 100000 sentences:            %8.1f ms\n", millis([&] { SaveProjectFile(ws, path); }));
    Workspace back;
    std::printf("open 100000 sentences:            %8.1f ms\n", millis([&] { LoadProjectFile(back, path); }));

    const QString rtf = plainTextToRtf(article);
    std::printf("read RTF article (%6lld KB):      %8.1f ms\n", static_cast<long long>(rtf.size() / 1024),
                millis([&] { rtfToPlainText(rtf); }));
    const QString deep = QStringLiteral("{\\rtf1 ") + QString(1000000, u'{') + QString(1000000, u'}');
    std::printf("read 1,000,000 nested groups:     %8.1f ms\n", millis([&] { rtfToPlainText(deep); }));
    const QString word = QStringLiteral("{\\rtf1 \\") + QString(4 << 20, u'x') + QStringLiteral(" x}");
    std::printf("read a 4 MB control word:         %8.1f ms\n", millis([&] { rtfToPlainText(word); }));
    return 0;
}
