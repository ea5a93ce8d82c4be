/*
 * Stores each digested page as a small XML file named after its index, and reads it back.
 * SavePageXML builds the whole document in memory. A new file gets a wroot element with Keyword,
 * Paragraph, Link and optional Headings children; an existing file is streamed through
 * rewriteExisting instead. The result is then written atomically. loadPageFile reads the first of
 * each child back into a PageFile, AddPageSentencesToPool cuts its paragraph into sentence
 * records, and DeleteTempFolder removes the files. Texts given by the caller pass through xmlSafe
 * so that loadPageFile can parse them again.
 */
#include "extract/page_store.h"

#include "extract/sentence_pool.h"
#include "shell/atomic_file.h"
#include "text/string_rules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace velmora {

namespace {

// The declaration is placed in the byte array before the writer starts, and writeStartDocument is
// never called, so the file has exactly this one declaration.
const QByteArray kDeclaration = QByteArrayLiteral("<?xml version=\"1.0\"?>");

// The ranges of characters that XML 1.0 allows. xmlSafe passes single UTF-16 units here, having
// already let paired surrogates through, so the range above U+FFFF is not reached from there.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 cannot hold some characters (controls other than tab and line breaks, unpaired
// surrogates, U+FFFE/U+FFFF); they are left out so that the file can always be read back.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
            continue;
        }
        if (c.isSurrogate() || !isXmlChar(c.unicode()))
            continue;
        out.append(c);
    }
    return out;
}

const QString kHeadings = QStringLiteral("Headings");
const QString kHeading = QStringLiteral("Heading");

// No empty Headings element is ever written, so a page without headings stays exactly three
// elements.
void writeHeadings(QXmlStreamWriter &out, const QStringList &headings)
{
    if (headings.isEmpty())
        return;
    out.writeStartElement(kHeadings);
    for (const QString &heading : headings)
        out.writeTextElement(kHeading, xmlSafe(heading));
    out.writeEndElement();
}

// Copies an existing page file token by token, giving the first Keyword and Paragraph children
// of the root element their new texts and the page its new headings. Returns false when the file
// cannot be read as XML or lacks either element.
bool rewriteExisting(const QByteArray &existing, const QString &keywordPart, const QString &bodyPart,
                     const QStringList &headings, QXmlStreamWriter &out)
{
    // depth counts the copied elements still open: the root is depth 1 and its children are depth
    // 2.
    QXmlStreamReader in(existing);
    int depth = 0;
    bool keywordDone = false;
    bool paragraphDone = false;
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            // The old Headings element is skipped without entering it, so depth stays unchanged.
            // New headings are written at the root's end tag instead, and an empty list removes
            // the element.
            if (depth == 1 && in.name() == kHeadings) {
                in.skipCurrentElement(); // the page's old headings
                break;
            }
            ++depth;
            out.writeStartElement(in.qualifiedName().toString());
            out.writeAttributes(in.attributes());
            const QStringView name = in.name();
            const QString *replacement = nullptr;
            if (depth == 2 && name == u"Keyword" && !keywordDone) {
                keywordDone = true;
                replacement = &keywordPart;
            } else if (depth == 2 && name == u"Paragraph" && !paragraphDone) {
                paragraphDone = true;
                replacement = &bodyPart;
            }
            if (replacement) {
                // skipCurrentElement also consumes the end tag, so it never reaches the EndElement
                // case. That is why depth is undone and the end tag is written here.
                in.skipCurrentElement();
                --depth;
                out.writeCharacters(xmlSafe(*replacement));
                out.writeEndElement();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // The root is closing: the new headings go after every other child.
            if (depth == 1)
                writeHeadings(out, headings);
            --depth;
            out.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root, such as blanks around it, is not copied.
            if (depth > 0) {
                if (in.isCDATA())
                    out.writeCDATA(in.text().toString());
                else
                    out.writeCharacters(in.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            out.writeComment(in.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            out.writeProcessingInstruction(in.processingInstructionTarget().toString(),
                                           in.processingInstructionData().toString());
            break;
        default:
            break; // declaration, DTD (never resolved) and entity references are not copied
        }
    }
    // A file that parses but lacks a Keyword or Paragraph child of the root is not a page file.
    // The caller then discards everything written so far.
    return !in.hasError() && keywordDone && paragraphDone;
}

} // namespace

QString pageFilePath(const QString &pageFolder, int pageIndex)
{
    return QDir(pageFolder).filePath(QStringLiteral("temp%1.xml").arg(pageIndex));
}

bool SavePageXML(const QString &pageFolder, int pageIndex, const QString &keywordPart,
                 const QString &bodyPart, QString *error, const QStringList &headings)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A negative index is refused, so every file name is temp<N> with N of 0 or more.
    if (pageIndex < 0)
        return fail(QStringLiteral("page number %1 is negative").arg(pageIndex));
    if (!QDir().mkpath(pageFolder))
        return fail(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(pageFolder)));
    const QString path = pageFilePath(pageFolder, pageIndex);
    const QString nativePath = QDir::toNativeSeparators(path);

    // Nothing touches the disk until writeFileAtomically, so any earlier failure leaves an
    // existing file as it was.
    QByteArray xml = kDeclaration;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);

    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(nativePath, existing.errorString()));
        if (!rewriteExisting(existing.readAll(), keywordPart, bodyPart, headings, writer))
            return fail(QStringLiteral("cannot read %1: not a page file").arg(nativePath));
    } else {
        writer.writeStartElement(QStringLiteral("wroot"));
        writer.writeTextElement(QStringLiteral("Keyword"), xmlSafe(keywordPart));
        writer.writeTextElement(QStringLiteral("Paragraph"), xmlSafe(bodyPart));
        // The Link holds the index after a space; page 7 gives " 7". AddPageSentencesToPool trims
        // it.
        writer.writeTextElement(QStringLiteral("Link"), QStringLiteral(" %1").arg(pageIndex));
        writeHeadings(writer, headings);
        writer.writeEndElement();
    }
    if (writer.hasError())
        return fail(QStringLiteral("cannot write %1").arg(nativePath));
    buffer.close();
    xml.append('\n');

    const AtomicWrite written = writeFileAtomically(path, xml);
    // A partial write is reported with its byte counts before the general failure.
    if (written.cutShort)
        return fail(QStringLiteral("cannot write %1: only %2 of %3 bytes could be written")
                        .arg(nativePath)
                        .arg(written.written)
                        .arg(xml.size()));
    if (!written.ok)
        return fail(QStringLiteral("cannot write %1: %2").arg(nativePath, written.error));
    return true;
}

std::optional<PageFile> loadPageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader in(&file);
    // The root element is entered whatever its name, and only its direct children are read next.
    if (!in.readNextStartElement())
        return std::nullopt;
    PageFile page;
    bool haveKeyword = false;
    bool haveParagraph = false;
    bool haveLink = false;
    bool haveHeadings = false;
    // Returns false at the root's end tag. Repeats of Keyword, Paragraph, Link or Headings after
    // the first are skipped like unknown elements.
    while (in.readNextStartElement()) {
        const QStringView name = in.name();
        if (name == kHeadings && !haveHeadings) {
            haveHeadings = true;
            while (in.readNextStartElement()) {
                if (in.name() == kHeading)
                    page.headings.append(in.readElementText(QXmlStreamReader::IncludeChildElements));
                else
                    in.skipCurrentElement();
            }
            // The inner loop has already consumed the end tag of Headings, so the element must not
            // be skipped again.
            continue;
        }
        QString *target = nullptr;
        if (name == u"Keyword" && !haveKeyword) {
            haveKeyword = true;
            target = &page.keyword;
        } else if (name == u"Paragraph" && !haveParagraph) {
            haveParagraph = true;
            target = &page.paragraph;
        } else if (name == u"Link" && !haveLink) {
            haveLink = true;
            target = &page.link;
        }
        if (target)
            *target = in.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            in.skipCurrentElement();
    }
    // Headings are optional; the other three children are required.
    if (in.hasError() || !haveKeyword || !haveParagraph || !haveLink)
        return std::nullopt;
    return page;
}

int AddPageSentencesToPool(const PageFile &page, SentencePool &pool)
{
    const QString index = trimBlanks(page.link);
    int added = 0;
    const QStringList pieces = page.paragraph.split(QChar(kRecordSeparator));
    for (QString piece : pieces) {
        // Pieces of two characters or fewer are skipped, for example a lone CR LF between
        // separators.
        if (piece.size() <= 2)
            continue;
        // Line breaks become spaces and doubled spaces are replaced, so a sentence is stored on
        // one line.
        piece = replaceUntilGone(piece, QStringLiteral("\r\n"), QStringLiteral(" "));
        piece = replaceUntilGone(piece, QStringLiteral("  "), QStringLiteral(" "));
        piece = trimBlanks(piece);
        QString clean;
        clean.reserve(piece.size());
        // Characters below U+0020 that remain, such as a lone CR or a tab, are dropped. The text
        // is trimmed again because this removal can leave spaces at its ends.
        for (QChar c : piece) {
            if (c.unicode() >= 0x20)
                clean.append(c);
        }
        pool.append(makeSentenceRecord(index, trimBlanks(clean)));
        ++added;
    }
    return added;
}

bool DeleteTempFolder(const QString &pageFolder)
{
    QDir dir(pageFolder);
    // A folder that is absent counts as success.
    if (!QFileInfo(pageFolder).isDir())
        return true;
    bool ok = true;
    // Hidden and system files are included so that the folder can become empty. Subfolders are not
    // removed, and then rmdir fails, which is ignored.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files) {
        if (!dir.remove(name))
            ok = false;
    }
    QDir().rmdir(pageFolder);
    return ok;
}

} // namespace velmora
