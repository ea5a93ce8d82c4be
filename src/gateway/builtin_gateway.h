#pragma once

#include "gateway/search_choice.h"
#include "shell/in_process_search.h"

#include <QString>

#include <memory>

namespace velmora::gateway {

class SearchBackend;

// Why a choice cannot be used (no SearXNG address, an address that is not http or https, an
// unknown back end); empty when it can. A Brave Search choice without a usable key passes: its
// searches fail and say why.
QString searchChoiceProblem(const SearchChoice &choice);

// The back end of a choice; edition is the Wikipedia edition ("en") used when the choice names
// no wiki API. Null with a reason when the choice cannot be used or the demo pages are missing.
std::shared_ptr<SearchBackend> createBackend(const SearchChoice &choice, const QString &edition,
                                             QString *error = nullptr);

// The search gateway built into the programs a writer runs: the chosen back end called in
// process, as functions, with the keyword's words as Unicode text. Nothing listens: no HTTP,
// no port. Its answers are the texts the gateway sends over HTTP, so the search client reads
// them as it reads any gateway's. Demo pages are named by their files' file:// addresses.
class BuiltinGateway : public InProcessSearch
{
public:
    // The back end of choice; one that cannot be used makes every search fail with the reason,
    // which setupFailure() gives at once.
    explicit BuiltinGateway(const SearchChoice &choice);
    ~BuiltinGateway() override;
    BuiltinGateway(const BuiltinGateway &) = delete;
    BuiltinGateway &operator=(const BuiltinGateway &) = delete;

    // The back end for the next search; safe from any thread, also while a search is under way
    // (that one finishes with the back end it began with).
    void setChoice(const SearchChoice &choice);
    SearchChoice choice() const;
    // The heading language by its English name ("German"): picks the Wikipedia edition when no
    // WikiApiUrl is set. An unknown name means English.
    void setHeadingLanguage(const QString &languageName);

    // Why the current choice cannot be used; empty when it can.
    QString setupFailure() const;

    // The primary search asks for count addresses, the fallback for kFallbackCount.
    Answer primary(const QString &words, int count, const StopFlag *stop) override;
    Answer fallback(const QString &words, const StopFlag *stop) override;

    static constexpr int kFallbackCount = 10;

private:
    Answer search(const QString &words, int count, bool primary, const StopFlag *stop);

    struct State;
    std::unique_ptr<State> d;
};

// The result of one search made for the "Test" button.
struct SearchTest
{
    int count = 0;   // addresses that came back
    QString failure; // why none came back (empty when the search worked, count 0 included)
};

// Runs one search through the chosen back end, blocking.
SearchTest testSearchService(const SearchChoice &choice, const QString &headingLanguage,
                             const QString &query = QStringLiteral("green tea"));

} // namespace velmora::gateway
