#include "workspace/sentence_list.h"

#include <QtTest>

using namespace velmora;

class TestSentenceList : public QObject
{
    Q_OBJECT
private slots:
    void urlsFollowRows_data();
    void urlsFollowRows();
};

void TestSentenceList::urlsFollowRows_data()
{
    QTest::addColumn<QList<int>>("remove");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("none") << QList<int>{} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("first and last") << QList<int>{3, 0} << QStringList{"b", "c"};
    QTest::newRow("duplicates and out of range") << QList<int>{1, 1, 7, -1} << QStringList{"a", "c", "d"};
    QTest::newRow("all") << QList<int>{0, 1, 2, 3} << QStringList{};
}

void TestSentenceList::urlsFollowRows()
{
    QFETCH(QList<int>, remove);
    QFETCH(QStringList, texts);
    SentenceList list;
    for (const char *t : {"a", "b", "c", "d"})
        list.append(QString::fromLatin1(t), QStringLiteral("http://x/") + QLatin1String(t));
    list.setCurrentRow(3);
    list.removeRows(remove);
    QCOMPARE(list.texts(), texts);
    QStringList urls;
    for (const QString &t : texts)
        urls << QStringLiteral("http://x/") + t;
    QCOMPARE(list.urls(), urls);
    QVERIFY(list.currentRow() < list.count());
}

QTEST_GUILESS_MAIN(TestSentenceList)
#include "tst_sentence_list.moc"
