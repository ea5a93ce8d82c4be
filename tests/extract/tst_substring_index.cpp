// The suffix array and the first-occurrence index, against plain sorting and plain searching on
// texts that stress them: one repeated letter, periodic and Fibonacci words (deep recursion of
// the suffix sorting), small alphabets, code units at the top of the range.

#include "extract/substring_index.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using namespace velmora;

namespace {

// Each word is the previous one followed by the one before it ("a", "ab", "aba", "abaab", and so
// on), cut to the wanted length, which gives many long overlapping repeats.
QString fibonacciWord(int length)
{
    QString a = QStringLiteral("b");
    QString b = QStringLiteral("a");
    while (b.size() < length) {
        const QString next = b + a;
        a = b;
        b = next;
    }
    return b.left(length);
}

// The same seed always gives the same text, so a failing row can be rerun exactly.
QString randomText(quint32 seed, int length, QList<char16_t> alphabet)
{
    QRandomGenerator rng(seed);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(QChar(alphabet[rng.bounded(int(alphabet.size()))]));
    return text;
}

// This is the reference answer: where the stretch of the given length starting at start first
// appears. It is never later than start, since the stretch is found there.
qsizetype plainFirstOccurrence(const QString &text, qsizetype start, qsizetype length)
{
    return QStringView(text).indexOf(QStringView(text).mid(start, length));
}

} // namespace

class TestSubstringIndex : public QObject
{
    Q_OBJECT

private slots:
    void suffixOrder_data();
    void suffixOrder();
    void firstOccurrence_data();
    void firstOccurrence();
};

void TestSubstringIndex::suffixOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one character") << QStringLiteral("x");
    QTest::newRow("one letter repeated") << QString(3000, u'a');
    QTest::newRow("periodic") << QStringLiteral("abcab").repeated(600);
    QTest::newRow("Fibonacci word") << fibonacciWord(5000);
    QTest::newRow("two letters") << randomText(1, 4000, {u'a', u'b'});
    // Zero, the two highest code units and a lone high surrogate check that suffixes are ordered
    // by raw code unit, with no special case.
    QTest::newRow("top of the range and zero")
        << randomText(2, 4000, {u'\0', u'\uFFFF', u'\uFFFE', char16_t(0xD800), u'a'});
    QTest::newRow("prose") << randomText(3, 5000, {u'a', u'b', u'c', u'd', u'e', u' ', u'.'});
}

void TestSubstringIndex::suffixOrder()
{
    QFETCH(QString, text);
    const std::vector<std::int32_t> sa = suffixArray(text);
    std::vector<std::int32_t> plain(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        plain[i] = std::int32_t(i);
    const QStringView v(text);
    // The reference order sorts every suffix by plain comparison of UTF-16 values; a suffix that
    // is a prefix of another sorts first.
    std::sort(plain.begin(), plain.end(), [&](std::int32_t a, std::int32_t b) {
        const QStringView x = v.mid(a);
        const QStringView y = v.mid(b);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                            [](QChar p, QChar q) { return p.unicode() < q.unicode(); });
    });
    QVERIFY(sa == plain);
}

void TestSubstringIndex::firstOccurrence_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one letter repeated") << QString(2000, u'a');
    QTest::newRow("Fibonacci word") << fibonacciWord(3000);
    QTest::newRow("two letters") << randomText(4, 3000, {u'a', u'b'});
    // Two hundred parts share the same opening and differ only in one of seven letters, so many
    // stretches match for a long way before they part.
    QTest::newRow("shared beginnings") << [] {
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("the same opening of each part ") + QChar(u'a' + i % 7) + u'.';
        return text;
    }();
}

void TestSubstringIndex::firstOccurrence()
{
    QFETCH(QString, text);
    SubstringIndex index(text);
    QRandomGenerator rng(99);
    const qsizetype n = text.size();
    for (int q = 0; q < 400; ++q) {
        // A stretch, then longer stretches from the same start (the index narrows its last
        // answer), then a shorter one (it must start afresh).
        const qsizetype start = rng.bounded(int(n));
        qsizetype length = 1 + rng.bounded(int(qMin<qsizetype>(40, n - start)));
        QList<qsizetype> lengths{length};
        while (length < n - start && lengths.size() < 6) {
            length = qMin(n - start, length + 1 + rng.bounded(30));
            lengths.append(length);
        }
        // The next length is half the first one, at least 1, so a first length of 9 gives 4. After
        // it comes the whole rest of the text from start.
        lengths.append(qMax<qsizetype>(1, lengths.first() / 2));
        lengths.append(n - start);
        for (qsizetype len : lengths) {
            QVERIFY2(index.firstOccurrence(start, len) == plainFirstOccurrence(text, start, len),
                     qPrintable(QStringLiteral("start %1, length %2").arg(start).arg(len)));
        }
    }
}

QTEST_GUILESS_MAIN(TestSubstringIndex)
#include "tst_substring_index.moc"
