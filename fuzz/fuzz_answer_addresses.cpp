// Any text as the result addresses a back end gives, written into the gateway's answers and read
// back by the search client: every address comes back as the answer wrote it, none longer than
// the limit, and no address costs another its place.
#include "fuzz_common.h"
#include "gateway/search_answers.h"
#include "research/search_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(velmora::fuzz::bytes(data, size));
    // One address per line; the first line is the query.
    QStringList lines = text.split(u'\n');
    const QString query = lines.takeFirst();
    QStringList written;
    for (const QString &line : lines) {
        const QString address = velmora::gateway::answerAddress(line);
        if (address.size() > velmora::gateway::kMaxAnswerAddressLength)
            __builtin_trap();
        // The client turns "&amp;" into "&" until none is left, in any address.
        if (!address.isEmpty())
            written.append(velmora::collapseAmpEntities(address));
    }
    const QStringList primary = velmora::ExtractResultUrls(velmora::gateway::primaryXml(query, lines));
    const QStringList fallback = velmora::ExtractCacheUrls(velmora::gateway::fallbackXml(query, lines));
    // What is read back is a leading part of what was written: the answer only ever leaves out
    // the results past its length limit.
    for (const QStringList *read : {&primary, &fallback}) {
        if (read->size() > written.size() || *read != written.mid(0, read->size()))
            __builtin_trap();
    }
    // Addresses short enough to fit always do: each result costs its escaped address, the
    // escaped title twice and under 100 characters of markup.
    qsizetype total = 400;
    for (const QString &line : lines) {
        const QString address = velmora::gateway::answerAddress(line);
        if (!address.isEmpty())
            total += velmora::gateway::xmlEscape(address).size() * 2 + 200 +
                     2 * velmora::gateway::xmlEscape(query.left(200)).size();
    }
    if (total < velmora::gateway::kMaxAnswerLength && primary.size() != written.size())
        __builtin_trap();
    return 0;
}
