#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora::cli {

// A JSON string literal (with its quotes) for text: quotes, back slashes and control characters
// escaped, everything else as it is (the output is written as UTF-8).
QString jsonText(const QString &text);

// What `research --json` and `show --json` print: one object on one line,
// {"keyword": ..., "subtopics": [...], "sentences": [{"text": ..., "url": ...}]}, with
// "article" last when one is given. A sentence without an address has the url "".
QString workspaceJson(const QString &keyword, const QStringList &subtopics, const QStringList &sentences,
                      const QStringList &urls, const std::optional<QString> &article = std::nullopt);
// The same handed to `write` piece by piece, so that a large workspace is never held twice.
void writeWorkspaceJson(const std::function<void(const QString &)> &write, const QString &keyword,
                        const QStringList &subtopics, const QStringList &sentences, const QStringList &urls,
                        const std::optional<QString> &article = std::nullopt);

} // namespace velmora::cli
