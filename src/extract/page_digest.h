#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The marker between the keyword part and the body part of a page digest (30 characters).
inline constexpr const char16_t *kDigestMarker = u"DivideKeywordParagraphFromHere";

// Pages of this many UTF-16 code units or more are not digested.
inline constexpr qsizetype kMaxPageLength = 200000;

// Reduces the HTML of one page to its digest: the meta keywords value, the marker
// "DivideKeywordParagraphFromHere" and the retained sentences (each preceded by "¶" CR LF, the
// first one by CR LF alone when it was the first to pass the character filter).
// Pure and thread-safe. Throws PatternFailure on a regular-expression engine error.
QString GetPageDigest(const QString &page);

// The steps of GetPageDigest, exposed for tests.
QString RemoveControlCharacters(const QString &text);
// Cuts the text into sentences; the result starts with "¶" and every sentence is followed by "¶".
QString DivideIntoSentences(const QString &text);
// Whether `piece` ends a sentence of `text`. `piece` is judged by its first occurrence in `text`
// (case ignored), which need not be where the caller found it.
bool IsSentenceEnd(const QString &piece, const QString &text, bool endOfText);
QString RemoveSentenceWithInvalidCharacter(const QString &text);
QString RemoveSentenceWithInvalidLength(const QString &text);
// For each match of "&\w+;", then of "&+#\w+;", deletes every occurrence of its text
// (case ignored), one match text after the other.
QString RemoveEntityText(const QString &text);

// The two parts of a digest, cut at the first marker (case ignored).
struct DigestParts
{
    QString keywordPart;
    QString bodyPart;
};

struct PageDigestResult
{
    enum class Outcome {
        Store,    // parts holds what to store
        TooLong,  // the page has kMaxPageLength code units or more: not digested
        TooShort, // the digest has 30 characters or fewer: nothing to store
        Failed,   // the digest failed (regular-expression engine error); error says why
    };
    Outcome outcome = Outcome::Failed;
    DigestParts parts;
    QString error;

    bool shouldStore() const { return outcome == Outcome::Store; }
};

// The page step between download and page store: skips pages that are too long, digests the
// page, keeps only digests longer than 30 characters and cuts them at the marker. Never throws.
// Thread-safe: pages may be digested on several threads at once.
PageDigestResult digestForStore(const QString &pageText);

} // namespace velmora
