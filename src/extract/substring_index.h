#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

namespace velmora {

// Suffix array of a text (UTF-16 code units compared by value), built with SA-IS in linear time.
// Memory: 4 bytes per code unit for the array, about 14 bytes per code unit while it is built.
std::vector<std::int32_t> suffixArray(QStringView text);

// The first position at which a stretch of a text occurs again in the text, for texts where
// many stretches share long beginnings. Built once in O(n) (a suffix array and a table of
// range minima over it, about 7 bytes per code unit); a query for text[start, start + length)
// costs O(length log n), and a query that only lengthens the previous stretch (same start)
// costs O((added length) log n).
class SubstringIndex
{
public:
    // `text` must outlive the index; compare case-folded text to ignore case.
    explicit SubstringIndex(QStringView text);

    // The smallest p with text[p, p + length) == text[start, start + length).
    qsizetype firstOccurrence(qsizetype start, qsizetype length);

private:
    // The smallest suffix array entry in [lo, hi).
    std::int32_t minimumIn(qsizetype lo, qsizetype hi) const;
    // -1, 0 or 1: text[p + from, p + length) against text[start + from, start + length), where a
    // suffix that runs out first is the smaller.
    int compareAt(std::int32_t p, qsizetype start, qsizetype from, qsizetype length) const;

    QStringView m_text;
    std::vector<std::int32_t> m_suffixes;
    // Minima of blocks of kBlock entries, and sparse-table levels over those minima.
    std::vector<std::vector<std::int32_t>> m_blockMinima;

    // The suffix array range of the last query: every suffix in it begins with that stretch.
    qsizetype m_lastStart = -1;
    qsizetype m_lastLength = 0;
    qsizetype m_lastLo = 0;
    qsizetype m_lastHi = 0;
};

} // namespace velmora
