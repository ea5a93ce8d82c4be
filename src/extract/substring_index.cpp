#include "extract/substring_index.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

using Index = std::int32_t;

template <typename Char> std::vector<Index> sortSuffixesNaively(const Char *s, Index n)
{
    std::vector<Index> sa(n);
    for (Index i = 0; i < n; ++i)
        sa[i] = i;
    std::sort(sa.begin(), sa.end(),
              [&](Index a, Index b) { return std::lexicographical_compare(s + a, s + n, s + b, s + n); });
    return sa;
}

// SA-IS (Nong, Zhang and Chan): sorts the LMS substrings by induction, names them, sorts the
// reduced string recursively and induces the full order from it. `upper` is the largest value in
// s. A suffix that is a prefix of another sorts first.
template <typename Char> std::vector<Index> sortSuffixes(const Char *s, Index n, Index upper)
{
    if (n < 40)
        return sortSuffixesNaively(s, n);

    // isS[i]: suffix i is smaller than suffix i + 1 (S type); the last suffix is L type.
    std::vector<bool> isS(n, false);
    for (Index i = n - 2; i >= 0; --i)
        isS[i] = s[i] == s[i + 1] ? isS[i + 1] : s[i] < s[i + 1];
    auto isLms = [&](Index i) { return i > 0 && isS[i] && !isS[i - 1]; };

    // startL[c]: where bucket c begins (its L-type suffixes come first); startS[c]: where the
    // S-type suffixes of bucket c begin. The end of bucket c is startL[c + 1].
    std::vector<Index> startL(std::size_t(upper) + 2, 0), startS(std::size_t(upper) + 1, 0);
    for (Index i = 0; i < n; ++i) {
        if (isS[i])
            ++startL[std::size_t(s[i]) + 1];
        else
            ++startS[std::size_t(s[i])];
    }
    for (Index c = 0; c <= upper; ++c) {
        startS[c] += startL[c];
        startL[c + 1] += startS[c];
    }

    std::vector<Index> sa(n);
    std::vector<Index> bucket(std::size_t(upper) + 2);
    auto induce = [&](const std::vector<Index> &lms) {
        std::fill(sa.begin(), sa.end(), -1);
        std::copy(startS.begin(), startS.end(), bucket.begin());
        for (Index d : lms)
            sa[bucket[s[d]]++] = d;
        std::copy(startL.begin(), startL.end(), bucket.begin());
        sa[bucket[s[n - 1]]++] = n - 1;
        for (Index i = 0; i < n; ++i) {
            const Index v = sa[i];
            if (v >= 1 && !isS[v - 1])
                sa[bucket[s[v - 1]]++] = v - 1;
        }
        std::copy(startL.begin(), startL.end(), bucket.begin());
        for (Index i = n - 1; i >= 0; --i) {
            const Index v = sa[i];
            if (v >= 1 && isS[v - 1])
                sa[--bucket[std::size_t(s[v - 1]) + 1]] = v - 1;
        }
    };

    std::vector<Index> lms;
    for (Index i = 1; i < n; ++i) {
        if (isLms(i))
            lms.push_back(i);
    }
    const Index m = Index(lms.size());
    induce(lms);
    if (m == 0)
        return sa;

    // Name the LMS substrings in sorted order; equal substrings get equal names. The name of
    // the LMS position p is kept at p / 2 (LMS positions are at least two apart).
    std::vector<Index> sortedLms;
    sortedLms.reserve(m);
    for (Index v : sa) {
        if (isLms(v))
            sortedLms.push_back(v);
    }
    std::vector<Index> nameAt(std::size_t(n) / 2 + 1, -1);
    auto lmsEnd = [&](Index p) {
        Index e = p + 1;
        while (e < n && !isLms(e))
            ++e;
        return e;
    };
    Index name = 0;
    nameAt[sortedLms[0] / 2] = 0;
    for (Index k = 1; k < m; ++k) {
        Index l = sortedLms[k - 1];
        Index r = sortedLms[k];
        const Index endL = lmsEnd(l);
        const Index endR = lmsEnd(r);
        bool same = endL - l == endR - r;
        if (same) {
            while (l < endL && s[l] == s[r]) {
                ++l;
                ++r;
            }
            // The last LMS substring runs into the end of the text and equals no other.
            if (l == n || r == n || s[l] != s[r])
                same = false;
        }
        if (!same)
            ++name;
        nameAt[sortedLms[k] / 2] = name;
    }
    std::vector<Index> reduced(m);
    for (Index k = 0; k < m; ++k)
        reduced[k] = nameAt[lms[k] / 2];
    std::vector<Index>().swap(nameAt);
    std::vector<Index>().swap(sortedLms);
    std::vector<Index>().swap(sa);

    std::vector<Index> reducedOrder = sortSuffixes(reduced.data(), m, name);
    std::vector<Index>().swap(reduced);
    for (Index k = 0; k < m; ++k)
        reducedOrder[k] = lms[reducedOrder[k]];
    std::vector<Index>().swap(lms);
    sa.resize(n);
    induce(reducedOrder);
    return sa;
}

constexpr qsizetype kBlock = 32;

} // namespace

std::vector<std::int32_t> suffixArray(QStringView text)
{
    return sortSuffixes(reinterpret_cast<const char16_t *>(text.utf16()), Index(text.size()), 0xFFFF);
}

SubstringIndex::SubstringIndex(QStringView text) : m_text(text), m_suffixes(suffixArray(text))
{
    const qsizetype blocks = (qsizetype(m_suffixes.size()) + kBlock - 1) / kBlock;
    std::vector<Index> level(blocks);
    for (qsizetype b = 0; b < blocks; ++b) {
        const auto from = m_suffixes.begin() + b * kBlock;
        const auto to = m_suffixes.begin() + std::min(qsizetype(m_suffixes.size()), (b + 1) * kBlock);
        level[b] = *std::min_element(from, to);
    }
    m_blockMinima.push_back(std::move(level));
    for (qsizetype width = 1; 2 * width <= blocks; width *= 2) {
        const std::vector<Index> &below = m_blockMinima.back();
        std::vector<Index> above(blocks - 2 * width + 1);
        for (qsizetype b = 0; b < qsizetype(above.size()); ++b)
            above[b] = std::min(below[b], below[b + width]);
        m_blockMinima.push_back(std::move(above));
    }
}

std::int32_t SubstringIndex::minimumIn(qsizetype lo, qsizetype hi) const
{
    const qsizetype firstFull = (lo + kBlock - 1) / kBlock;
    const qsizetype endFull = hi / kBlock;
    if (firstFull >= endFull)
        return *std::min_element(m_suffixes.begin() + lo, m_suffixes.begin() + hi);
    Index best = std::numeric_limits<Index>::max();
    if (lo < firstFull * kBlock)
        best = *std::min_element(m_suffixes.begin() + lo, m_suffixes.begin() + firstFull * kBlock);
    if (hi > endFull * kBlock)
        best =
            std::min(best, *std::min_element(m_suffixes.begin() + endFull * kBlock, m_suffixes.begin() + hi));
    int k = 0;
    while ((qsizetype(2) << k) <= endFull - firstFull)
        ++k;
    const std::vector<Index> &level = m_blockMinima[k];
    return std::min({best, level[firstFull], level[endFull - (qsizetype(1) << k)]});
}

int SubstringIndex::compareAt(std::int32_t p, qsizetype start, qsizetype from, qsizetype length) const
{
    const qsizetype n = m_text.size();
    for (qsizetype k = from; k < length; ++k) {
        if (p + k >= n)
            return -1;
        const char16_t a = m_text[p + k].unicode();
        const char16_t b = m_text[start + k].unicode();
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

qsizetype SubstringIndex::firstOccurrence(qsizetype start, qsizetype length)
{
    qsizetype lo = 0;
    qsizetype hi = qsizetype(m_suffixes.size());
    qsizetype from = 0;
    if (start == m_lastStart && length >= m_lastLength) {
        lo = m_lastLo;
        hi = m_lastHi;
        from = m_lastLength;
    }
    // Every suffix in [lo, hi) begins with text[start, start + from); narrow the range to those
    // that begin with the whole stretch.
    if (from < length) {
        qsizetype a = lo;
        qsizetype b = hi;
        while (a < b) {
            const qsizetype mid = a + (b - a) / 2;
            if (compareAt(m_suffixes[mid], start, from, length) < 0)
                a = mid + 1;
            else
                b = mid;
        }
        lo = a;
        b = hi;
        while (a < b) {
            const qsizetype mid = a + (b - a) / 2;
            if (compareAt(m_suffixes[mid], start, from, length) <= 0)
                a = mid + 1;
            else
                b = mid;
        }
        hi = a;
    }
    m_lastStart = start;
    m_lastLength = length;
    m_lastLo = lo;
    m_lastHi = hi;
    return lo < hi ? minimumIn(lo, hi) : start;
}

} // namespace velmora
