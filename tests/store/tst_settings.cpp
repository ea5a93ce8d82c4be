/*
 * Tests the options menu and its Settings.xml file. OptionsMenu holds two groups: languages, items
 * 0 to 9, and result limits, items 10 to 12. A click checks one item and unchecks the rest of its
 * group, while setChecked changes a single item. settingsFileBytes turns the checked items into
 * the XML that SaveSettings writes into a folder. LoadSettings reads that file back, accepting
 * only exact words in a well-formed, modest file, and a bad file checks nothing.
 * loadStartupOptions reads the same file but fills in English and Maximum wherever the file
 * decides nothing.
 */
#include "common/test_files.h"
#include "store/settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using velmora::test::writeAll;
using Item = OptionsMenu::Item;

namespace {

// Lists checked items in item order, so expected lists must follow that order, e.g. Norwegian
// before ResultsMaximum.
QList<Item> checkedItems(const OptionsMenu &menu)
{
    QList<Item> out;
    for (int i = 0; i < OptionsMenu::kItemCount; ++i) {
        if (menu.isChecked(static_cast<Item>(i)))
            out.append(static_cast<Item>(i));
    }
    return out;
}

// Builds the exact bytes of a settings file, CRLF breaks included. The two words go in unchecked,
// so rows can pass bad ones.
QByteArray settings(const QByteArray &language, const QByteArray &results)
{
    return "<?xml version=\"1.0\"?>\r\n<VLM><Language>" + language + "</Language><SentencesPerSearch>" +
           results + "</SentencesPerSearch></VLM>\r\n";
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void handlers_data();
    void handlers();
    void resultLimit_data();
    void resultLimit();
    void languageOfItem_data();
    void languageOfItem();
    void writesTheFile();
    void everyChoiceRoundTrips();
    void loadSettings_data();
    void loadSettings();
    void startupOptions_data();
    void startupOptions();
    void unwritableFolder();
};

void TestSettings::handlers_data()
{
    QTest::addColumn<QList<Item>>("clicks");
    QTest::addColumn<QList<Item>>("checked");
    QTest::newRow("one of each") << QList<Item>{Item::German, Item::Results100}
                                 << QList<Item>{Item::German, Item::Results100};
    // German then Norwegian leaves only Norwegian; 50 then Maximum leaves only Maximum.
    QTest::newRow("later click wins in its group")
        << QList<Item>{Item::German, Item::Results50, Item::Norwegian, Item::ResultsMaximum}
        << QList<Item>{Item::Norwegian, Item::ResultsMaximum};
    // Clicking an item that is already checked does not uncheck it.
    QTest::newRow("checked item clicked again stays checked")
        << QList<Item>{Item::English, Item::English, Item::Results50, Item::Results50}
        << QList<Item>{Item::English, Item::Results50};
    QTest::newRow("groups are independent") << QList<Item>{Item::Results100, Item::French, Item::Results50}
                                            << QList<Item>{Item::French, Item::Results50};
}

void TestSettings::handlers()
{
    QFETCH(QList<Item>, clicks);
    QFETCH(QList<Item>, checked);
    OptionsMenu menu;
    // Start from an impossible state: every item checked; a click fixes its whole group.
    for (int i = 0; i < OptionsMenu::kItemCount; ++i)
        menu.setChecked(static_cast<Item>(i), true);
    // These two clicks reduce the all-checked state to English and Maximum. They stay checked
    // unless a row's clicks replace them.
    menu.click(Item::English);
    menu.click(Item::ResultsMaximum);
    for (Item item : clicks)
        menu.click(item);
    QCOMPARE(checkedItems(menu), checked);
}

void TestSettings::resultLimit_data()
{
    QTest::addColumn<QList<Item>>("checked");
    QTest::addColumn<int>("limit");
    QTest::newRow("50") << QList<Item>{Item::Results50} << 50;
    QTest::newRow("100") << QList<Item>{Item::Results100} << 100;
    // Maximum gives 30000, and so does having no result item checked.
    QTest::newRow("maximum") << QList<Item>{Item::ResultsMaximum} << 30000;
    QTest::newRow("none") << QList<Item>() << 30000;
    // setChecked can leave two result items checked at once; the expected limit then is 100.
    QTest::newRow("50 and 100: 100 wins") << QList<Item>{Item::Results50, Item::Results100} << 100;
}

void TestSettings::resultLimit()
{
    QFETCH(QList<Item>, checked);
    QFETCH(int, limit);
    OptionsMenu menu;
    for (Item item : checked)
        menu.setChecked(item, true);
    QCOMPARE(menu.resultLimit(), limit);
    QCOMPARE(menu.options().resultLimit, limit);
}

void TestSettings::languageOfItem_data()
{
    QTest::addColumn<QList<Item>>("clicks");
    QTest::addColumn<HeadingLanguage>("language");
    // With no language checked, the language falls back to English. A results click alone does not
    // change that.
    QTest::newRow("none checked") << QList<Item>{} << HeadingLanguage::English;
    QTest::newRow("English") << QList<Item>{Item::English} << HeadingLanguage::English;
    QTest::newRow("Spanish") << QList<Item>{Item::Spanish} << HeadingLanguage::Spanish;
    QTest::newRow("German") << QList<Item>{Item::German} << HeadingLanguage::German;
    QTest::newRow("French") << QList<Item>{Item::French} << HeadingLanguage::French;
    QTest::newRow("Italian") << QList<Item>{Item::Italian} << HeadingLanguage::Italian;
    QTest::newRow("Portuguese") << QList<Item>{Item::Portuguese} << HeadingLanguage::Portuguese;
    QTest::newRow("Dutch") << QList<Item>{Item::Dutch} << HeadingLanguage::Dutch;
    QTest::newRow("Indonesian") << QList<Item>{Item::Indonesian} << HeadingLanguage::Indonesian;
    QTest::newRow("Finnish") << QList<Item>{Item::Finnish} << HeadingLanguage::Finnish;
    QTest::newRow("Norwegian") << QList<Item>{Item::Norwegian} << HeadingLanguage::Norwegian;
    QTest::newRow("results only") << QList<Item>{Item::Results50} << HeadingLanguage::English;
}

void TestSettings::languageOfItem()
{
    QFETCH(QList<Item>, clicks);
    QFETCH(HeadingLanguage, language);
    OptionsMenu menu;
    for (Item item : clicks)
        menu.click(item);
    QCOMPARE(menu.language(), language);
    QCOMPARE(menu.options().language, language);
}

void TestSettings::writesTheFile()
{
    OptionsMenu menu;
    // A fresh menu writes Default for both words.
    QCOMPARE(settingsFileBytes(menu), settings("Default", "Default"));
    menu.click(Item::English);
    menu.click(Item::ResultsMaximum);
    QCOMPARE(settingsFileBytes(menu), settings("English", "Maximum"));
    menu.click(Item::Results100);
    menu.click(Item::Indonesian);
    QCOMPARE(settingsFileBytes(menu), settings("Indonesian", "100"));

    QTemporaryDir dir;
    // SaveSettings writes the same bytes into Settings.xml in the given folder.
    QVERIFY(SaveSettings(menu, dir.path()));
    QFile f(dir.filePath(QStringLiteral("Settings.xml")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), settings("Indonesian", "100"));
}

void TestSettings::everyChoiceRoundTrips()
{
    QTemporaryDir dir;
    // Every language against every result item: 10 × 3 = 30 saves into one folder, each
    // overwriting the last.
    for (int l = 0; l < 10; ++l) {
        for (int r = 10; r < 13; ++r) {
            OptionsMenu menu;
            menu.click(static_cast<Item>(l));
            menu.click(static_cast<Item>(r));
            QVERIFY(SaveSettings(menu, dir.path()));
            OptionsMenu back;
            LoadSettings(back, dir.path());
            QCOMPARE(checkedItems(back), checkedItems(menu));
            OptionsMenu started;
            // Startup loading of a complete file must check the same items as ordinary loading.
            loadStartupOptions(started, dir.path());
            QCOMPARE(checkedItems(started), checkedItems(menu));
            QCOMPARE(started.options().language, menu.language());
        }
    }
    // Captions begin with a space.
    QCOMPARE(OptionsMenu::caption(Item::Results50), QStringLiteral(" 50"));
    QCOMPARE(OptionsMenu::caption(Item::Portuguese), QStringLiteral(" Portuguese"));
}

// Makes count attributes named a0, a1, … each with the value x=y. 16 of them are read; 17 make the
// file refused.
static QByteArray attributes(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "='x=y'";
    return out;
}

void TestSettings::loadSettings_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all
    QTest::addColumn<QList<Item>>("checked");
    // A missing file leaves every item unchecked.
    QTest::newRow("no file") << QByteArray() << QList<Item>();
    QTest::newRow("German and 50") << settings("German", "50") << QList<Item>{Item::German, Item::Results50};
    QTest::newRow("Default") << settings("Default", "Default") << QList<Item>();
    // A word must match exactly, letter case and blanks included, or its group stays unchecked.
    QTest::newRow("unknown word") << settings("Klingon", "75") << QList<Item>();
    QTest::newRow("letter case counts") << settings("german", "maximum") << QList<Item>();
    QTest::newRow("blanks count") << settings(" German", "100 ") << QList<Item>();
    QTest::newRow("empty texts") << settings("", "") << QList<Item>();
    // A missing element leaves only its own group unchecked; the other is still read.
    QTest::newRow("language only") << QByteArray(
                                          "<?xml version=\"1.0\"?><VLM><Language>Dutch</Language></VLM>")
                                   << QList<Item>{Item::Dutch};
    QTest::newRow("other order, white space")
        << QByteArray(
               "<VLM>\n <SentencesPerSearch>100</SentencesPerSearch>\n <Language>Finnish</Language>\n</VLM>")
        << QList<Item>{Item::Finnish, Item::Results100};
    // Only elements directly under VLM count.
    QTest::newRow("element nested too deep")
        << QByteArray("<VLM><X><Language>German</Language></X></VLM>") << QList<Item>();
    // The explicit length 16 keeps the embedded zero byte in the array.
    QTest::newRow("garbage") << QByteArray("\x00\x01\xff garbage <<<", 16) << QList<Item>();
    // An unclosed document sets nothing, even though its Language element was complete.
    QTest::newRow("not closed") << QByteArray("<VLM><Language>German</Language>") << QList<Item>();
    QTest::newRow("empty file") << QByteArray("") << QList<Item>();
    QTest::newRow("internal DTD is refused, its entity never expanded")
        << QByteArray("<!DOCTYPE VLM [<!ENTITY g \"German\">]><VLM><Language>&g;</Language></VLM>")
        << QList<Item>();
    QTest::newRow("many attributes are refused")
        << QByteArray("<VLM><Language " + attributes(17) + ">German</Language></VLM>") << QList<Item>();
    QTest::newRow("a few attributes are read")
        << QByteArray("<VLM><Language " + attributes(16) + ">German</Language></VLM>")
        << QList<Item>{Item::German};
    QTest::newRow("external entity is not resolved")
        << QByteArray("<!DOCTYPE VLM [<!ENTITY g SYSTEM \"" VELMORA_TEST_DATA "/german.txt\">]>"
                      "<VLM><Language>&g;</Language></VLM>")
        << QList<Item>();
    // 2 << 20 = 2097152 spaces push an otherwise valid file over the size it accepts, so nothing
    // is set.
    QTest::newRow("huge file") << QByteArray("<VLM><Language>German</Language>") + QByteArray(2 << 20, ' ') +
                                      "</VLM>"
                               << QList<Item>();
}

void TestSettings::loadSettings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<Item>, checked);
    QTemporaryDir dir;
    // A null array means no file at all, while QByteArray("") writes an empty file.
    if (!bytes.isNull())
        writeAll(dir.filePath(QStringLiteral("Settings.xml")), bytes);
    OptionsMenu menu;
    LoadSettings(menu, dir.path());
    QCOMPARE(checkedItems(menu), checked);
}

void TestSettings::startupOptions_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<Item>>("checked");
    QTest::newRow("no file: English and Maximum")
        << QByteArray() << QList<Item>{Item::English, Item::ResultsMaximum};
    QTest::newRow("the saved choice wins")
        << settings("German", "100") << QList<Item>{Item::German, Item::Results100};
    // Default counts as no choice, so English fills in while 50 is kept.
    QTest::newRow("defaults fill what the file leaves open")
        << settings("Default", "50") << QList<Item>{Item::English, Item::Results50};
    // A file that does not parse counts the same as no file.
    QTest::newRow("garbage") << QByteArray("garbage") << QList<Item>{Item::English, Item::ResultsMaximum};
}

void TestSettings::startupOptions()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<Item>, checked);
    QTemporaryDir dir;
    if (!bytes.isNull())
        writeAll(dir.filePath(QStringLiteral("Settings.xml")), bytes);
    OptionsMenu menu;
    loadStartupOptions(menu, dir.path());
    QCOMPARE(checkedItems(menu), checked);
}

void TestSettings::unwritableFolder()
{
    QTemporaryDir dir;
    // A plain file stands where a folder is expected, so the save fails.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    writeAll(plain, "x");
    OptionsMenu menu;
    menu.click(Item::English);
    QString error;
    QVERIFY(!SaveSettings(menu, plain, &error));
    // The error text names Settings.xml.
    QVERIFY2(error.contains(QLatin1String("Settings.xml")), qPrintable(error));
    // A folder that does not exist also makes the save fail.
    QVERIFY(!SaveSettings(menu, dir.filePath(QStringLiteral("no/such/folder"))));
    // Reading from there is just as harmless.
    LoadSettings(menu, plain);
    // Loading from the plain file leaves the earlier English click in place.
    QCOMPARE(checkedItems(menu), QList<Item>{Item::English});
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
