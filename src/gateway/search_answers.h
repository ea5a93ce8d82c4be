#pragma once

#include <QString>
#include <QStringList>

namespace velmora::gateway {

// The longest result address an answer carries; a longer one is left out.
inline constexpr qsizetype kMaxAnswerAddressLength = 2000;
// The longest answer: the search client reads positions up to 32767, and an answer it cannot
// read whole would lose every address. Results that would pass this are left out.
inline constexpr qsizetype kMaxAnswerLength = 32000;

// A result address as an answer carries it: control characters dropped, then percent-encoded
// as a URL (an IDN host in its ASCII form), with "'" as %27, so that no quote or angle bracket
// is left to escape. Empty for an address that is empty, not a valid URL or longer than
// kMaxAnswerAddressLength once encoded.
QString answerAddress(const QString &address);

// The result answers in the forms the search client reads: each address through
// answerAddress (those it empties left out), XML-escaped. Results that would make the answer
// longer than kMaxAnswerLength are left out, so one long address never costs the others.
QString primaryXml(const QString &query, const QStringList &urls);
QString fallbackXml(const QString &query, const QStringList &urls);

// The error answer of a failed search, with the reason as its message.
QString errorXml(const QString &message);

// Escapes &, <, > and quotes for XML text.
QString xmlEscape(const QString &text);

} // namespace velmora::gateway
