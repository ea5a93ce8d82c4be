#pragma once

#include "text/text_rules.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The marker between the keyword part and the body part of a page digest (30 characters).
inline constexpr const char16_t *kDigestMarker = u"DivideKeywordParagraphFromHere";

// Pages of this many UTF-16 code units or more are not digested: under the original rules, and
// under today's web rules, where most substantial articles are longer than the original limit.
inline constexpr qsizetype kMaxPageLength = 200000;
inline constexpr qsizetype kMaxPageLengthTodaysWeb = 2000000;
constexpr qsizetype maxPageLength(TextRules rules)
{
    return rules == TextRules::Original ? kMaxPageLength : kMaxPageLengthTodaysWeb;
}

// Reduces the HTML of one page to its digest: the meta keywords value, the marker
// "DivideKeywordParagraphFromHere" and the retained sentences (each preceded by "¶" CR LF, the
// first one by CR LF alone when it was the first to pass the character filter). Under today's
// web rules the page's citation marks and edit links go first (RemoveCitationMarks), and letters
// of every language pass the character filter.
// Pure and thread-safe. Throws PatternFailure on a regular-expression engine error.
QString GetPageDigest(const QString &page, TextRules rules = TextRules::Original);

// The steps of GetPageDigest, exposed for tests.
QString RemoveControlCharacters(const QString &text);
// Cuts the text into sentences; the result starts with "¶" and every sentence is followed by "¶".
QString DivideIntoSentences(const QString &text);
// Whether `piece` ends a sentence of `text`. `piece` is judged by its first occurrence in `text`
// (case ignored), which need not be where the caller found it.
bool IsSentenceEnd(const QString &piece, const QString &text, bool endOfText);
// Drops the sentences that hold a digit or a character Windows-1252 encodes at 123 or above
// (one it cannot encode counts as "?"). Under today's web rules letters and marks of any script
// and the typographic marks of isTypographicMark() no longer drop a sentence.
QString RemoveSentenceWithInvalidCharacter(const QString &text, TextRules rules = TextRules::Original);
// The typographic marks that today's web rules let through the character filter: no-break
// space, inverted exclamation and question marks, guillemets, middle dot, en and em dashes,
// curly quotes and the ellipsis.
bool isTypographicMark(char16_t c);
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
        TooLong,  // the page has maxPageLength(rules) code units or more: not digested
        TooShort, // the digest has 30 characters or fewer: nothing to store
        Failed,   // the digest failed (regular-expression engine error); error says why
    };
    Outcome outcome = Outcome::Failed;
    DigestParts parts;
    // Today's web rules, when the keyword part is blank: the page's headings (PageHeadings), its
    // candidate subtopics in place of meta keywords.
    QStringList headings;
    QString error;

    bool shouldStore() const { return outcome == Outcome::Store; }
};

// The page step between download and page store: skips pages that are too long, digests the
// page, keeps only digests longer than 30 characters and cuts them at the marker; under today's
// web rules a page whose keyword part is blank also gives its headings. Never throws.
// Thread-safe: pages may be digested on several threads at once.
PageDigestResult digestForStore(const QString &pageText, TextRules rules);

} // namespace velmora
