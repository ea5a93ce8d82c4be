#include "cli/commands.h"

#include "cli/arguments.h"

#include "extract/page_decoder.h"
#include "extract/page_digest.h"
#include "shell/bounded_file.h"

#include <QTextStream>

#include <cstdio>
#include <exception>

namespace velmora::cli {

namespace {

// A page file larger than this is refused unread: four times the download limit, and the digest
// of a page this size stays within a few hundred megabytes.
constexpr qint64 kMaxDigestFileBytes = qint64(16) << 20;

} // namespace

int runDigest(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption charsetOption(QStringLiteral("charset"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption originalRulesOption(QStringLiteral("original-rules"));
    parser.addOptions({charsetOption, originalRulesOption});
    const bool wrong = !argumentProblem(parser, QStringLiteral("digest"), args, {charsetOption}).isEmpty();
    if (wrong || parser.positionalArguments().size() != 1 || parser.positionalArguments().first().isEmpty()) {
        printUsage();
        return 2;
    }
    const QString charset = parser.value(charsetOption);
    const QString path = parser.positionalArguments().first();
    QString reason;
    const std::optional<QByteArray> bytes = readFileCapped(path, kMaxDigestFileBytes, &reason);
    if (!bytes) {
        QTextStream(stderr) << "velmora-cli: cannot read " << path << ": " << reason << "\n";
        return 1;
    }
    QString digest;
    try {
        // The digest as the page step makes it; the page limit is not applied here.
        const TextRules rules =
            parser.isSet(originalRulesOption) ? TextRules::Original : TextRules::TodaysWeb;
        digest = velmora::GetPageDigest(velmora::decodePage(*bytes, charset), rules);
    } catch (const std::exception &e) {
        QTextStream(stderr) << "velmora-cli: cannot digest " << path << ": " << e.what() << "\n";
        return 1;
    }
    const QByteArray out = digest.toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace velmora::cli
