/*
 * Builds search back ends from a SearchChoice and runs searches through them in process.
 * searchChoiceProblem checks a choice's addresses, createBackend turns a valid choice into a
 * SearXNG, Brave, Wikipedia or demo back end, and BuiltinGateway keeps the current one in a
 * mutex-guarded State, rebuilding it when the choice or the Wikipedia edition changes. A search
 * copies the shared back end pointer under the lock and then runs without it, so changing the
 * choice neither waits for nor disturbs a running search. A choice that fails to build is replaced
 * by UnusableBackend, so search() always has a back end to call.
 */
#include "gateway/builtin_gateway.h"

#include "gateway/brave_backend.h"
#include "gateway/demo_backend.h"
#include "gateway/search_answers.h"
#include "gateway/searxng_backend.h"
#include "gateway/wikipedia_backend.h"
#include "shell/logging.h"
#include "text/heading_languages.h"

#include <QMutex>

namespace velmora::gateway {

namespace {

// Stands in for a choice that cannot be used: every search fails with the reason.
class UnusableBackend : public SearchBackend
{
public:
    explicit UnusableBackend(QString why) : m_why(std::move(why)) {}
    QString name() const override { return QStringLiteral("unusable"); }
    SearchAnswer search(const QString &, int, const QString &, const StopFlag *) override
    {
        return SearchAnswer::failed(m_why);
    }

private:
    QString m_why;
};

// A name headingLanguageFromName does not know falls back to the English edition.
QString editionFor(const QString &languageName)
{
    const std::optional<HeadingLanguage> language = headingLanguageFromName(languageName);
    return wikipediaEdition(language.value_or(HeadingLanguage::English));
}

} // namespace

QString searchChoiceProblem(const SearchChoice &choice)
{
    const auto badAddress = [](const QString &text) {
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        return !url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https");
    };
    // Back end names are compared exactly, so a name in other letter case counts as unknown.
    if (choice.backend == u"searxng") {
        if (choice.searxngUrl.trimmed().isEmpty())
            return QStringLiteral("no SearXNG address is set");
        if (badAddress(choice.searxngUrl.trimmed()))
            return QStringLiteral("the SearXNG address is not an http or https address: %1")
                .arg(choice.searxngUrl);
    } else if (choice.backend == u"wikipedia") {
        // An empty wiki address passes, since createBackend then uses the edition's default API;
        // the Brave address is treated the same way.
        if (!choice.wikiApiUrl.trimmed().isEmpty() && badAddress(choice.wikiApiUrl.trimmed()))
            return QStringLiteral("the wiki API address is not an http or https address: %1")
                .arg(choice.wikiApiUrl);
    } else if (choice.backend == u"brave") {
        if (!choice.braveApiUrl.trimmed().isEmpty() && badAddress(choice.braveApiUrl.trimmed()))
            return QStringLiteral("the Brave Search API address is not an http or https address: %1")
                .arg(choice.braveApiUrl);
    } else if (choice.backend != u"demo") {
        return QStringLiteral("unknown search back end: %1").arg(choice.backend);
    }
    return QString();
}

std::shared_ptr<SearchBackend> createBackend(const SearchChoice &choice, const QString &edition,
                                             QString *error)
{
    const QString problem = searchChoiceProblem(choice);
    // A refused choice gives null and, when asked for, the same reason searchChoiceProblem gave.
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return nullptr;
    }
    // Parsed from the same trimmed text, in the same strict mode, as the check, so the address
    // that passed is the one used.
    if (choice.backend == u"searxng")
        return std::make_shared<SearxngBackend>(QUrl(choice.searxngUrl.trimmed(), QUrl::StrictMode));
    if (choice.backend == u"brave") {
        const QString api = choice.braveApiUrl.trimmed();
        // The key is passed as it is, unchecked; a missing or unusable key surfaces when search()
        // is called.
        return std::make_shared<BraveBackend>(api.isEmpty() ? braveApiDefault() : QUrl(api, QUrl::StrictMode),
                                              choice.braveKey);
    }
    if (choice.backend == u"wikipedia") {
        const QString api = choice.wikiApiUrl.trimmed();
        return std::make_shared<WikipediaBackend>(api.isEmpty() ? wikipediaApiFor(edition)
                                                                : QUrl(api, QUrl::StrictMode));
    }
    // Only "demo" reaches this point, as searchChoiceProblem refused unknown names; its pages are
    // loaded now, so missing pages fail creation rather than the first search.
    auto demo = std::make_shared<DemoBackend>();
    QString why;
    if (!demo->load(defaultCorpusDir(), &why)) {
        if (error)
            *error = QStringLiteral("the demo pages cannot be used: %1").arg(why);
        return nullptr;
    }
    return demo;
}

// The most addresses one search gives, as over HTTP.
constexpr int kMaxCount = 100;

struct BuiltinGateway::State
{
    mutable QMutex mutex;
    SearchChoice choice;
    // English until setHeadingLanguage names another edition.
    QString edition = QStringLiteral("en");
    std::shared_ptr<SearchBackend> backend;
    QString setupFailure; // why the current choice cannot be used

    // Builds the back end of the current choice. Call locked.
    void applyChoice()
    {
        QString why;
        backend = createBackend(choice, edition, &why);
        setupFailure = backend ? QString() : why;
        if (!backend)
            backend = std::make_shared<UnusableBackend>(why);
    }
};

BuiltinGateway::BuiltinGateway(const SearchChoice &choice) : d(std::make_unique<State>())
{
    d->choice = choice;
    // No lock is taken, as no other thread can reach the object before construction ends.
    d->applyChoice();
}

BuiltinGateway::~BuiltinGateway() = default;

void BuiltinGateway::setChoice(const SearchChoice &choice)
{
    QMutexLocker lock(&d->mutex);
    // An unchanged choice keeps the existing back end and its state, so the demo pages are not
    // reloaded.
    if (choice == d->choice)
        return;
    d->choice = choice;
    d->applyChoice();
}

SearchChoice BuiltinGateway::choice() const
{
    QMutexLocker lock(&d->mutex);
    return d->choice;
}

void BuiltinGateway::setHeadingLanguage(const QString &languageName)
{
    QMutexLocker lock(&d->mutex);
    const QString edition = editionFor(languageName);
    if (edition == d->edition)
        return;
    d->edition = edition;
    // Only a Wikipedia choice without its own API address depends on the edition; other choices
    // keep their back end, and the stored edition serves a later choice.
    if (d->choice.backend == u"wikipedia" && d->choice.wikiApiUrl.trimmed().isEmpty())
        d->applyChoice();
}

QString BuiltinGateway::setupFailure() const
{
    QMutexLocker lock(&d->mutex);
    return d->setupFailure;
}

InProcessSearch::Answer BuiltinGateway::primary(const QString &words, int count, const StopFlag *stop)
{
    return search(words, count, true, stop);
}

InProcessSearch::Answer BuiltinGateway::fallback(const QString &words, const StopFlag *stop)
{
    return search(words, kFallbackCount, false, stop);
}

InProcessSearch::Answer BuiltinGateway::search(const QString &words, int count, bool primary,
                                               const StopFlag *stop)
{
    std::shared_ptr<SearchBackend> backend;
    {
        QMutexLocker lock(&d->mutex);
        // Only the pointer copy is locked; the shared pointer keeps this back end alive even if
        // setChoice replaces it during the search.
        backend = d->backend;
    }
    // Clamped to 0..kMaxCount, e.g. 500 becomes 100 and -5 becomes 0.
    count = qBound(0, count, kMaxCount);
    SearchAnswer a = backend->search(words, count, QString(), stop);
    Answer answer;
    answer.service = backend->serviceUrl();
    if (!a.ok) {
        qCDebug(lcGateway).noquote() << "search" << words << "failed:" << a.failure;
        // A stopped search got no answer, as a request that was aborted.
        if (a.stopped || (stop && stop->isStopped()))
            return answer;
        // Other failures are answered with the error XML, the same text the HTTP gateway sends
        // with a 502, so the client reads both alike.
        answer.answered = true;
        answer.failure = a.failure;
        answer.text = errorXml(a.failure);
        return answer;
    }
    qCDebug(lcGateway).noquote() << "search" << words << "for" << count << "results:" << a.urls.size()
                                 << "addresses";
    // The list is cut to count in case a back end returned more.
    if (a.urls.size() > count)
        a.urls.resize(count);
    answer.answered = true;
    answer.pageFolder = a.pageFolder;
    answer.text = primary ? primaryXml(words, a.urls) : fallbackXml(words, a.urls);
    return answer;
}

SearchTest testSearchService(const SearchChoice &choice, const QString &headingLanguage, const QString &query)
{
    SearchTest test;
    // A fresh back end is built for each test, so the test neither uses nor changes a running
    // gateway's choice.
    const std::shared_ptr<SearchBackend> backend =
        createBackend(choice, editionFor(headingLanguage), &test.failure);
    if (!backend)
        return test;
    // Asks for 20 addresses with no stop flag, so this blocks until the back end answers.
    const SearchAnswer answer = backend->search(query, 20, QString(), nullptr);
    if (!answer.ok)
        test.failure = answer.failure;
    test.count = int(answer.urls.size());
    return test;
}

} // namespace velmora::gateway
