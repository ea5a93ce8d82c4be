// The text rules kept in services.ini: [Research] OriginalRules.

#include "shell/text_rules_setting.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

// Loading maps the stored value to Original or TodaysWeb. Saving must create missing folders and
// keep the file's other keys.
class TestTextRulesSetting : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void savedBesideOtherGroups();
};

void TestTextRulesSetting::read_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file
    QTest::addColumn<bool>("original");
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("no group") << QByteArray("[Search]\nBackend=demo\n") << false;
    // Accepted as true: true in any case and with blanks around it, 1, yes and on. Anything else,
    // including an empty value, a missing key or the key in another group, gives TodaysWeb.
    QTest::newRow("true") << QByteArray("[Research]\nOriginalRules=true\n") << true;
    QTest::newRow("True with blanks") << QByteArray("[Research]\nOriginalRules = True \n") << true;
    QTest::newRow("1") << QByteArray("[Research]\nOriginalRules=1\n") << true;
    QTest::newRow("yes") << QByteArray("[Research]\nOriginalRules=yes\n") << true;
    QTest::newRow("on") << QByteArray("[Research]\nOriginalRules=on\n") << true;
    QTest::newRow("false") << QByteArray("[Research]\nOriginalRules=false\n") << false;
    QTest::newRow("0") << QByteArray("[Research]\nOriginalRules=0\n") << false;
    QTest::newRow("empty") << QByteArray("[Research]\nOriginalRules=\n") << false;
    QTest::newRow("anything else") << QByteArray("[Research]\nOriginalRules=maybe\n") << false;
    QTest::newRow("other group") << QByteArray("[Search]\nOriginalRules=true\n") << false;
}

void TestTextRulesSetting::read()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, original);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("services.ini"));
    if (!ini.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    // Reading never fails: a missing file falls back to TodaysWeb, the same as a false value.
    QCOMPARE(loadTextRules(path), original ? TextRules::Original : TextRules::TodaysWeb);
}

void TestTextRulesSetting::savedBesideOtherGroups()
{
    QTemporaryDir dir;
    // The velmora subfolder does not exist yet, so saving has to create it.
    const QString path = dir.filePath(QStringLiteral("velmora/services.ini"));
    QVERIFY(saveTextRules(TextRules::Original, path));
    QCOMPARE(loadTextRules(path), TextRules::Original);
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Services/BlockedDomain"), QStringLiteral("blocked.example"));
    }
    // Saving again changes only the Research value; the Services key written in between must
    // survive.
    QVERIFY(saveTextRules(TextRules::TodaysWeb, path));
    QCOMPARE(loadTextRules(path), TextRules::TodaysWeb);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Services/BlockedDomain")).toString(),
             QStringLiteral("blocked.example"));

    // A folder where the file should be: not written, and the reason given.
    const QString blocked = dir.filePath(QStringLiteral("blocked.ini"));
    QVERIFY(QDir().mkpath(blocked));
    QString error;
    QVERIFY(!saveTextRules(TextRules::Original, blocked, &error));
    // The reason has to mention blocked.ini itself.
    QVERIFY2(error.contains(QStringLiteral("blocked.ini")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestTextRulesSetting)
#include "tst_text_rules_setting.moc"
