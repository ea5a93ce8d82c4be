/*
 * Keeps one local search gateway and the back end it answers with, rebuilding that back end
 * whenever the search choice or the heading language changes. A choice is first checked by
 * searchChoiceProblem, then turned into a back end by createBackend; when either fails,
 * State::applyChoice installs an UnusableBackend carrying the reason, so the gateway keeps serving
 * and each search fails with that reason. All state sits in State behind one mutex. stop() moves
 * the gateway out under the lock and stops it after releasing the lock. testSearchService reuses
 * createBackend without any gateway.
 */
#include "gateway/hosted_gateway.h"

#include "gateway/demo_backend.h"
#include "gateway/gateway.h"
#include "gateway/searxng_backend.h"
#include "gateway/wikipedia_backend.h"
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
    // All three arguments are ignored; every call gives the same failure with the stored reason.
    SearchAnswer search(const QString &, int, const QString &) override
    {
        return SearchAnswer::failed(m_why);
    }

private:
    QString m_why;
};

// A name headingLanguageFromName does not recognise, including an empty one, falls back to
// English's edition, so there is always an edition.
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
    // Addresses are checked trimmed, as createBackend builds them, but the message quotes the text
    // as given.
    if (choice.backend == u"searxng") {
        if (choice.searxngUrl.trimmed().isEmpty())
            return QStringLiteral("no SearXNG address is set");
        if (badAddress(choice.searxngUrl.trimmed()))
            return QStringLiteral("the SearXNG address is not an http or https address: %1")
                .arg(choice.searxngUrl);
    } else if (choice.backend == u"wikipedia") {
        // An empty wiki API address is allowed here: createBackend then derives the API from the
        // edition.
        if (!choice.wikiApiUrl.trimmed().isEmpty() && badAddress(choice.wikiApiUrl.trimmed()))
            return QStringLiteral("the wiki API address is not an http or https address: %1")
                .arg(choice.wikiApiUrl);
    } else if (choice.backend != u"demo") {
        // Any name other than the three known ones is a problem; "demo" needs no address.
        return QStringLiteral("unknown search back end: %1").arg(choice.backend);
    }
    return QString();
}

std::shared_ptr<SearchBackend> createBackend(const SearchChoice &choice, const QString &edition,
                                             QString *error)
{
    // Running the same checks first means no back end is built from a choice searchChoiceProblem
    // rejects; error is optional and only written on failure.
    const QString problem = searchChoiceProblem(choice);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return nullptr;
    }
    if (choice.backend == u"searxng")
        return std::make_shared<SearxngBackend>(QUrl(choice.searxngUrl.trimmed(), QUrl::StrictMode));
    if (choice.backend == u"wikipedia") {
        const QString api = choice.wikiApiUrl.trimmed();
        return std::make_shared<WikipediaBackend>(api.isEmpty() ? wikipediaApiFor(edition)
                                                                : QUrl(api, QUrl::StrictMode));
    }
    // Only "demo" reaches here, since every other name was rejected above. Its pages must load
    // from defaultCorpusDir, and a failed load becomes the error instead of an empty back end.
    auto demo = std::make_shared<DemoBackend>();
    QString why;
    if (!demo->load(defaultCorpusDir(), &why)) {
        if (error)
            *error = QStringLiteral("the demo pages cannot be used: %1").arg(why);
        return nullptr;
    }
    return demo;
}

// Every member is read and written only with mutex held, which lets setChoice and the others be
// called from any thread.
struct HostedGateway::State
{
    mutable QMutex mutex;
    std::unique_ptr<Gateway> gateway;
    SearchChoice choice;
    // Wikipedia choices without their own API address use this edition until setHeadingLanguage
    // changes it.
    QString edition = QStringLiteral("en");
    QString setupFailure; // why the current choice cannot be used

    // Builds the back end of the current choice and hands it to the gateway. Call locked.
    void applyChoice()
    {
        // Before start() or after stop() there is no gateway, so the choice is only remembered;
        // start() applies it once the gateway exists.
        if (!gateway)
            return;
        QString why;
        std::shared_ptr<SearchBackend> backend = createBackend(choice, edition, &why);
        // Keeping the reason lets lastFailure() report it before any search has run.
        setupFailure = backend ? QString() : why;
        if (!backend)
            backend = std::make_shared<UnusableBackend>(why);
        gateway->setBackend(std::move(backend));
    }
};

HostedGateway::HostedGateway() : d(std::make_unique<State>()) {}

HostedGateway::~HostedGateway()
{
    stop();
}

bool HostedGateway::start(const SearchChoice &choice, QString *error)
{
    // Stopping first makes a second start() replace the old gateway rather than leave it serving.
    stop();
    QMutexLocker lock(&d->mutex);
    GatewayOptions options;
    options.pathPrefix = randomPathPrefix();
    d->gateway = std::make_unique<Gateway>(options);
    d->choice = choice;
    // The back end is installed before the gateway starts listening.
    d->applyChoice();
    // A port of zero or less means nothing was bound; that is the only case returning false, and
    // an unusable choice still returns true.
    if (d->gateway->start() <= 0) {
        d->gateway.reset();
        if (error)
            *error = QStringLiteral("the search gateway cannot listen on 127.0.0.1");
        return false;
    }
    return true;
}

void HostedGateway::stop()
{
    // The gateway is moved out under the lock and stopped after the lock is released, so other
    // methods are not held up while it stops.
    std::unique_ptr<Gateway> gateway;
    {
        QMutexLocker lock(&d->mutex);
        gateway = std::move(d->gateway);
    }
    if (gateway)
        gateway->stop();
}

bool HostedGateway::isRunning() const
{
    QMutexLocker lock(&d->mutex);
    return d->gateway && d->gateway->isRunning();
}

void HostedGateway::setChoice(const SearchChoice &choice)
{
    QMutexLocker lock(&d->mutex);
    // Repeating an applied choice does nothing; a rebuild happens when the choice differs, no
    // gateway exists, or the gateway has no back end.
    if (choice == d->choice && d->gateway && d->gateway->backend())
        return;
    d->choice = choice;
    d->applyChoice();
}

SearchChoice HostedGateway::choice() const
{
    QMutexLocker lock(&d->mutex);
    return d->choice;
}

void HostedGateway::setHeadingLanguage(const QString &languageName)
{
    QMutexLocker lock(&d->mutex);
    const QString edition = editionFor(languageName);
    if (edition == d->edition)
        return;
    d->edition = edition;
    // Only a Wikipedia choice with no wiki API address depends on the edition, so other choices
    // keep their back end.
    if (d->choice.backend == u"wikipedia" && d->choice.wikiApiUrl.trimmed().isEmpty())
        d->applyChoice();
}

ServiceSettings HostedGateway::services() const
{
    // With no gateway baseUrl() is empty, so the settings are built from an empty URL.
    return ServiceSettings::forGateway(QUrl(baseUrl()));
}

QString HostedGateway::baseUrl() const
{
    QMutexLocker lock(&d->mutex);
    return d->gateway ? d->gateway->baseUrl() : QString();
}

QString HostedGateway::lastFailure() const
{
    QMutexLocker lock(&d->mutex);
    if (!d->gateway)
        return QString();
    const QString failure = d->gateway->lastFailure();
    // A failure from the latest search comes first; with none, the reason the choice could not be
    // set up is given.
    return failure.isEmpty() ? d->setupFailure : failure;
}

void HostedGateway::clearLastFailure()
{
    QMutexLocker lock(&d->mutex);
    if (d->gateway)
        d->gateway->clearLastFailure();
}

SearchTest testSearchService(const SearchChoice &choice, const QString &headingLanguage, const QString &query)
{
    SearchTest test;
    // The reason goes straight into test.failure, so an unusable choice returns count 0 with that
    // reason.
    const std::shared_ptr<SearchBackend> backend =
        createBackend(choice, editionFor(headingLanguage), &test.failure);
    if (!backend)
        return test;
    // Runs on the calling thread and blocks until the back end answers.
    const SearchAnswer answer = backend->search(query, 20, QStringLiteral("http://127.0.0.1"));
    if (!answer.ok)
        test.failure = answer.failure;
    // count comes from whatever addresses the answer holds, whether or not it failed.
    test.count = int(answer.urls.size());
    return test;
}

} // namespace velmora::gateway
