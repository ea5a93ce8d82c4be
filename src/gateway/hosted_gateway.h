#pragma once

#include "gateway/search_choice.h"
#include "shell/service_settings.h"

#include <QString>

#include <memory>

namespace velmora::gateway {

class Gateway;
class SearchBackend;

// Why a choice cannot be used (no SearXNG address, an address that is not http or https, an
// unknown back end); empty when it can.
QString searchChoiceProblem(const SearchChoice &choice);

// The back end of a choice; edition is the Wikipedia edition ("en") used when the choice names
// no wiki API. Null with a reason when the choice cannot be used or the demo pages are missing.
std::shared_ptr<SearchBackend> createBackend(const SearchChoice &choice, const QString &edition,
                                             QString *error = nullptr);

// The search gateway hosted inside a program for as long as it runs: on 127.0.0.1 at a port
// the system picks, under a random path prefix, so that other local users cannot use it.
// The search client reaches it through services().
class HostedGateway
{
public:
    HostedGateway();
    ~HostedGateway();
    HostedGateway(const HostedGateway &) = delete;
    HostedGateway &operator=(const HostedGateway &) = delete;

    // Starts serving with the chosen back end. False with a reason only when nothing could be
    // bound; a choice that cannot be used makes every search fail with the reason, which
    // lastFailure() gives at once.
    bool start(const SearchChoice &choice, QString *error = nullptr);
    void stop();
    bool isRunning() const;

    // The back end for the next search; safe from any thread. A choice that cannot be used
    // makes searches fail with the reason (lastFailure()).
    void setChoice(const SearchChoice &choice);
    SearchChoice choice() const;
    // The heading language by its English name ("German"): picks the Wikipedia edition when no
    // WikiApiUrl is set. An unknown name means English.
    void setHeadingLanguage(const QString &languageName);

    // The three endpoints pointing at this gateway (with its prefix).
    ServiceSettings services() const;
    // "http://127.0.0.1:<port>/<prefix>", empty when not running.
    QString baseUrl() const;

    // Why the latest search found no addresses because the back end failed; empty after a
    // search that worked.
    QString lastFailure() const;
    void clearLastFailure();

private:
    struct State;
    std::unique_ptr<State> d;
};

// The result of one search made for the "Test" button.
struct SearchTest
{
    int count = 0;   // addresses that came back
    QString failure; // why none came back (empty when the search worked, count 0 included)
};

// Runs one search through the chosen back end directly (no gateway), blocking.
SearchTest testSearchService(const SearchChoice &choice, const QString &headingLanguage,
                             const QString &query = QStringLiteral("green tea"));

} // namespace velmora::gateway
