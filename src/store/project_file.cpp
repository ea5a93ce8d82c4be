#include "store/project_file.h"

#include "shell/atomic_file.h"
#include "shell/bounded_file.h"
#include "shell/logging.h"
#include "store/rtf.h"
#include "store/xml_text.h"
#include "text/string_rules.h"
#include "workspace/sentence_list.h"
#include "workspace/subtopic_list.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QLocale>

#include <utility>

namespace velmora {

namespace {

constexpr char16_t kSentenceSeparator = 0x00B6; // "¶"
// Stands for a comma of the keyword in the Keywords text, where a comma would end it.
constexpr char16_t kKeywordCommaStandIn = 0x201A; // "‚"

QString element(const char *name, const QString &text)
{
    const QString tag = QString::fromLatin1(name);
    return QLatin1Char('<') + tag + QLatin1Char('>') + escapeXmlText(text) + QLatin1String("</") + tag +
           QLatin1Char('>');
}

// Splits at every separator and trims blanks off each piece; an empty text gives no pieces.
QStringList splitAndTrim(const QString &text, QChar separator)
{
    QStringList pieces;
    if (text.isEmpty())
        return pieces;
    for (const QString &piece : text.split(separator))
        pieces.append(trimBlanks(piece));
    return pieces;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QByteArray projectFileBytes(const QStringList &subtopics, const QString &keyword,
                            const QStringList &sentences, const QStringList &urls, const QString &article)
{
    QString keywords;
    for (const QString &subtopic : subtopics) {
        keywords += subtopic;
        keywords += QLatin1Char(',');
    }
    keywords += QLatin1String("__");
    // The Keywords text cannot hold a comma in the keyword: readers split it there. Such a
    // keyword is written whole in an element of its own, which this reader prefers and older
    // ones pass over; in Keywords a look-alike stands for the comma, so that an older reader
    // still shows the keyword instead of cutting it into subtopics.
    const bool keywordHasComma = keyword.contains(QLatin1Char(','));
    keywords += keywordHasComma ? QString(keyword).replace(QLatin1Char(','), QChar(kKeywordCommaStandIn)) : keyword;

    QString sentenceText;
    for (const QString &sentence : sentences) {
        sentenceText += sentence;
        sentenceText += QChar(kSentenceSeparator);
    }
    QString urlText;
    for (const QString &url : urls) {
        urlText += url;
        urlText += QChar(kSentenceSeparator);
    }

    QString xml = QString::fromLatin1(kXmlDeclaration);
    xml += QLatin1String("<VLM>");
    xml += element("Keywords", keywords);
    xml += element("Article", plainTextToRtf(article));
    xml += element("Sentences", sentenceText);
    xml += element("URL", urlText);
    if (keywordHasComma)
        xml += element("SearchKeyword", keyword);
    xml += QLatin1String("</VLM>\r\n");
    return xml.toUtf8();
}

bool SaveProjectFile(const QString &article, const SubtopicList &subtopics, const SentenceList &sentences,
                     const QString &path, const QString &keyword, QString *errorMessage)
{
    if (path.isEmpty())
        return true;
    const QByteArray bytes =
        projectFileBytes(subtopics.texts(), keyword, sentences.texts(), sentences.urls(), article);
    QString reason;
    if (writeFileAtomically(path, bytes, &reason)) {
        qCDebug(lcStore).noquote() << "saved" << path << bytes.size() << "bytes";
        return true;
    }
    qCDebug(lcStore).noquote() << "cannot save" << path << reason;
    if (errorMessage)
        *errorMessage =
            QStringLiteral("The project could not be saved to \"%1\": %2.").arg(nativePath(path), reason);
    return false;
}

bool SaveProjectFile(const Workspace &ws, const QString &path, QString *errorMessage)
{
    return SaveProjectFile(ws.article, ws.subtopics, ws.sentences, path, ws.keyword, errorMessage);
}

bool parseProjectFile(const QByteArray &bytes, ProjectData *out, QString *errorMessage)
{
    enum Field { Keywords, Article, Sentences, Url, FieldCount };
    static const QList<QLatin1String> names = {QLatin1String("Keywords"), QLatin1String("Article"),
                                               QLatin1String("Sentences"), QLatin1String("URL"),
                                               QLatin1String("SearchKeyword")};

    const QString problem = xmlInputProblem(bytes);
    if (!problem.isEmpty()) {
        if (errorMessage)
            *errorMessage = problem;
        return false;
    }
    std::optional<QList<std::optional<QString>>> read = readRootChildTexts(bytes, names, errorMessage);
    if (!read)
        return false;
    QString texts[FieldCount];
    for (int f = 0; f < FieldCount; ++f) {
        if (!read->at(f)) {
            if (errorMessage)
                *errorMessage = QStringLiteral("the element %1 is missing").arg(names[f]);
            return false;
        }
        texts[f] = std::move(*(*read)[f]);
    }
    // Each entry costs far more memory than its few characters: a file of millions of tiny
    // entries is refused before they are made.
    const struct
    {
        Field field;
        QChar separator;
        const char *what;
    } lists[] = {{Keywords, QLatin1Char(','), "subtopics"},
                 {Sentences, QChar(kSentenceSeparator), "sentences"},
                 {Url, QChar(kSentenceSeparator), "addresses"}};
    for (const auto &list : lists) {
        if (texts[list.field].count(list.separator) > kMaxProjectEntries) {
            if (errorMessage)
                *errorMessage = QStringLiteral("it holds more than %1 %2")
                                    .arg(QLocale(QLocale::English).toString(kMaxProjectEntries), QLatin1String(list.what));
            return false;
        }
    }

    ProjectData data;
    data.subtopics = splitAndTrim(std::exchange(texts[Keywords], QString()), QLatin1Char(','));
    if (!data.subtopics.isEmpty() && data.subtopics.constLast().contains(QLatin1String("__"))) {
        data.keyword = data.subtopics.takeLast().mid(2);
        data.hasKeyword = true;
    }
    // A keyword with a comma, as typed (see projectFileBytes).
    if (const std::optional<QString> &searchKeyword = read->at(FieldCount)) {
        data.keyword = *searchKeyword;
        data.hasKeyword = true;
    }
    data.sentences = splitAndTrim(std::exchange(texts[Sentences], QString()), QChar(kSentenceSeparator));
    if (!data.sentences.isEmpty())
        data.sentences.removeLast(); // the empty piece after the last separator
    data.urls = splitAndTrim(std::exchange(texts[Url], QString()), QChar(kSentenceSeparator));
    if (!data.urls.isEmpty())
        data.urls.removeLast();
    data.articleRtf = std::move(texts[Article]);
    data.article = rtfToPlainText(data.articleRtf);
    if (data.article.count(QLatin1Char('\n')) >= kMaxArticleLines) {
        if (errorMessage)
            *errorMessage = QStringLiteral("its article holds more than %1 lines")
                                .arg(QLocale(QLocale::English).toString(kMaxArticleLines));
        return false;
    }
    if (out)
        *out = std::move(data);
    return true;
}

bool readProjectFile(const QString &path, ProjectData *out, QString *errorMessage)
{
    QString reason;
    const std::optional<QByteArray> bytes = readFileCapped(path, kMaxProjectFileBytes, &reason);
    if (bytes && parseProjectFile(*bytes, out, &reason)) {
        qCDebug(lcStore).noquote() << "read" << path << bytes->size() << "bytes";
        return true;
    }
    qCDebug(lcStore).noquote() << "cannot read" << path << reason;
    if (errorMessage)
        *errorMessage = QStringLiteral("The file \"%1\" could not be opened as a project: %2.")
                            .arg(nativePath(path), reason);
    return false;
}

void applyProjectData(Workspace &ws, const ProjectData &data)
{
    ws.subtopics.append(data.subtopics);
    if (data.hasKeyword)
        ws.setKeyword(data.keyword);

    // SentenceUrls is kept as the file has it, whether it holds fewer or more entries than rows.
    ws.sentences.append(data.sentences, data.urls);
    StripeSentenceList(ws.sentences);

    ws.setArticle(data.article);
}

bool LoadProjectFile(Workspace &ws, const QString &path, QString *errorMessage)
{
    ProjectData data;
    if (!readProjectFile(path, &data, errorMessage))
        return false;
    applyProjectData(ws, data);
    return true;
}

} // namespace velmora
