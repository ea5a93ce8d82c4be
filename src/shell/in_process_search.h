#pragma once

#include "shell/http_request.h"

#include <QString>
#include <QUrl>

namespace velmora {

// A search gateway called in this process, as functions: the primary and fallback searches of
// the search client without HTTP, a port or anything listening. The answers are the texts the
// gateway would have sent over HTTP, so the client reads them with the same extractors.
// Callable from any thread.
class InProcessSearch
{
public:
    virtual ~InProcessSearch() = default;

    struct Answer
    {
        // An answer came (an error answer included); false when the search was stopped before
        // one came, as for an HTTP request that failed.
        bool answered = false;
        QString text;    // the answer text: <url> or <web:CacheUrl> elements, or an error
        QString failure; // why the back end gave no addresses; empty when it answered
        // The address of the service behind the answer (a SearXNG instance, a wiki's API):
        // result pages on a network more private than this one are refused. Empty: a service
        // on the public internet.
        QUrl service;
        // The folder whose pages the answer names by file:// address (the demo pages); empty
        // when it names none.
        QString pageFolder;
    };

    // At most count result addresses for words (the keyword's words as typed, one blank
    // between them), as <url> elements. stop, when given, aborts the back end's own request.
    virtual Answer primary(const QString &words, int count, const StopFlag *stop) = 0;
    // The same as <web:CacheUrl> elements, with the fallback's own count.
    virtual Answer fallback(const QString &words, const StopFlag *stop) = 0;
};

} // namespace velmora
