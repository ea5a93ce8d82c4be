/*
 * Qt Test cases for the sources section that publishedArticle appends to the article, and for the
 * option in services.ini that turns it on or off. Each data row of sourcesOfArticles is a list of
 * steps that runSteps plays on a workspace filled with kRows, through the same commands the
 * program uses: transfer, delete, save and open. The expected section is a heading, an empty line
 * and the addresses in order of first appearance, followed by the licence line when a Wikipedia
 * address is among them. plainSourceAddresses is a slow reference reading that a randomized test
 * compares with articleSourceAddresses.
 */
#include "common/scripted_prompts.h"
#include "store/project_commands.h"
#include "text/string_rules.h"
#include "workspace/article_preview.h"
#include "workspace/article_sources.h"
#include "workspace/sentence_commands.h"
#include "workspace/workspace.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace velmora;
using velmora::test::ScriptedPrompts;

namespace {

const QString kTeaHistory = QStringLiteral("https://tea.example/history");
const QString kBrewGuide = QStringLiteral("https://brew.example/guide");
const QString kMatchaWiki = QStringLiteral("https://de.wikipedia.org/wiki/Matcha");
const QString kSencha = QStringLiteral("https://tea.example/sencha");
const QString kSlow = QStringLiteral("https://slow.example/");
// These two addresses name Wikipedia outside the host, or inside a longer host, and must not bring
// the licence line.
const QString kLookalikeHost = QStringLiteral("https://wikipedia.org.example/tea");
const QString kLookalikePath = QStringLiteral("https://example.com/en.wikipedia.org/wiki/Tea");
const QString kUpperCaseWiki = QStringLiteral("https://EN.Wikipedia.ORG/wiki/Tea");
const QString kLicence = QString::fromLatin1(kWikipediaLicenceLine);

// The sentence list every case starts with; steps name rows by their place here.
const QList<std::pair<QString, QString>> kRows = {
    {QStringLiteral("Green tea comes from China."), kTeaHistory},                  // 0
    {QStringLiteral("It is picked by hand."), kTeaHistory},                        // 1: same page as 0
    {QStringLiteral("Matcha is a powdered green tea."), kMatchaWiki},              // 2
    {QStringLiteral("Tea is brewed below boiling."), kBrewGuide},                  // 3
    {QStringLiteral("Nobody knows where this came from."), QString()},             // 4: no address
    {QStringLiteral("  Sencha is\nsteamed.  "), kSencha},                          // 5: blanks, a line feed
    {QStringLiteral("Tea is brewed below boiling. Slowly."), kSlow},               // 6: begins as 3 does
    {QStringLiteral("A host that only looks like it."), kLookalikeHost},           // 7
    {QStringLiteral("A path that names it."), kLookalikePath},                     // 8
    {QStringLiteral("Its host is written in capitals."), kUpperCaseWiki},          // 9
};

// The row that holds fixture sentence k now (rows move up when others are deleted).
int rowOf(const Workspace &ws, int k)
{
    // Texts are compared trimmed, so row 5 with its outer blanks is still found; -1 means the row
    // was deleted.
    const QString text = trimBlanks(kRows.at(k).first);
    for (int row = 0; row < ws.sentences.count(); ++row) {
        if (trimBlanks(ws.sentences.text(row)) == text)
            return row;
    }
    return -1;
}

// Runs the steps of a case on a workspace filled with kRows; "reopen" replaces the workspace by
// a fresh one, as a new start of the program does.
//   move SUBTOPIC K...   tick fixture rows K... and move them under SUBTOPIC
//   delete K...          tick fixture rows K... and delete them from the sentence list
//   reopen               save the project, then open it in a new start of the program
//   reopen-same          save the project, then open it again in this one
//   edit OLD|NEW         the writer replaces OLD by NEW in the article
//   language NAME        the heading language
//   off                  "Publish with Sources" unticked
void runSteps(std::unique_ptr<Workspace> &ws, const QStringList &steps, const QString &folder)
{
    ScriptedPrompts prompts{UserPrompts::Answer::No};
    const auto tick = [&ws](const QStringList &fixtureRows) {
        for (const QString &k : fixtureRows) {
            const int row = rowOf(*ws, k.toInt());
            // QVERIFY2 in the lambda returns from the lambda only; the caller notices the failure
            // through QTest::currentTestFailed.
            QVERIFY2(row >= 0, qPrintable(k));
            ws->sentences.setTicked(row, true);
        }
    };
    for (const QString &step : steps) {
        // Steps split on single blanks; edit takes its text from the whole step instead, so OLD
        // and NEW may hold blanks.
        const QStringList words = step.split(u' ');
        const QString &command = words.first();
        if (command == u"move") {
            int subtopic = ws->subtopics.texts().indexOf(words.at(1));
            if (subtopic < 0) {
                ws->subtopics.append(words.at(1));
                subtopic = ws->subtopics.count() - 1;
            }
            ws->subtopics.setSelected(subtopic);
            tick(words.mid(2));
            QVERIFY(transferSelectedSentences(*ws, prompts));
        } else if (command == u"delete") {
            tick(words.mid(1));
            // Yes is queued before the call so that it confirms the deletion.
            prompts.answers = {UserPrompts::Answer::Yes};
            deleteSelectedSentences(*ws, prompts);
        } else if (command == u"reopen" || command == u"reopen-same") {
            const QString path = QDir(folder).filePath(QStringLiteral("project.vlm"));
            // The same path serves the save dialog and the later open dialog.
            prompts.fileNames = {path, path};
            prompts.answers = {UserPrompts::Answer::Yes}; // replace a file of the name
            saveProjectCommand(*ws, prompts);
            if (command == u"reopen") {
                // The heading language is carried into the fresh workspace by hand, so only what
                // the project file holds comes back through the reopen.
                const HeadingLanguage language = ws->options.language;
                ws = std::make_unique<Workspace>();
                ws->options.language = language;
            }
            prompts.answers = {UserPrompts::Answer::No}; // do not save before opening
            openProjectCommand(*ws, prompts);
        } else if (command == u"edit") {
            // mid(5) drops "edit ", and replace changes every occurrence of OLD.
            const QStringList parts = step.mid(5).split(u'|');
            QVERIFY(ws->article.contains(parts.at(0)));
            ws->setArticle(QString(ws->article).replace(parts.at(0), parts.at(1)));
        } else if (command == u"language") {
            ws->options.language = *headingLanguageFromName(words.at(1));
        } else if (command == u"off") {
            ws->publishWithSources = false;
        } else {
            QFAIL(qPrintable(step));
        }
    }
}

std::unique_ptr<Workspace> workspaceWithRows()
{
    // Rows are appended in kRows order, so row k holds fixture sentence k until a deletion.
    auto ws = std::make_unique<Workspace>();
    for (const auto &[text, url] : kRows)
        ws->sentences.append(text, url);
    return ws;
}

// The reading the fast search must agree with, written the plain way: at each place where a
// sentence may start, try every known sentence and take the longest that stands there whole.
QStringList plainSourceAddresses(const QString &article, const QList<std::pair<QString, QString>> &known)
{
    const auto space = [&article](qsizetype i) { return isEcmaSpace(article.at(i).unicode()); };
    QStringList out;
    qsizetype start = 0;
    while (start < article.size()) {
        qsizetype best = -1;
        // Candidate starts are position 0 and every position right after ECMAScript white space.
        if (start == 0 || space(start - 1)) {
            for (qsizetype k = 0; k < known.size(); ++k) {
                const QString &text = known.at(k).first;
                const qsizetype end = start + text.size();
                // A candidate must be non-empty, shorter than kLongestSourceSentence, stand at
                // start, and end either at the article's end or before white space.
                if (text.isEmpty() || text.size() >= kLongestSourceSentence ||
                    !QStringView(article).mid(start).startsWith(text) ||
                    (end < article.size() && !space(end)))
                    continue;
                // Among all matches the longest wins, so row 6 beats row 3 where both fit; the
                // strict comparison keeps the earlier of two equally long texts.
                if (best < 0 || text.size() > known.at(best).first.size())
                    best = k;
            }
        }
        if (best < 0) {
            ++start;
            continue;
        }
        const QString &url = known.at(best).second;
        // Sentences without an address are read but add nothing, and a repeated address keeps its
        // first place.
        if (!url.isEmpty() && !out.contains(url))
            out.append(url);
        // Reading resumes after the whole match, so a known sentence inside a longer match is not
        // counted again.
        start += known.at(best).first.size();
    }
    return out;
}

} // namespace

class TestArticleSources : public QObject
{
    Q_OBJECT
private slots:
    void sourcesOfArticles_data();
    void sourcesOfArticles();
    void publishedTextInFull();
    void fastSearchAgreesWithThePlainReading_data();
    void fastSearchAgreesWithThePlainReading();
    void optionInServicesIni_data();
    void optionInServicesIni();
    void savingTheOptionKeepsTheRestOfTheFile();
};

void TestArticleSources::sourcesOfArticles_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("section"); // the lines after the article's empty line; none: no section

    const QString sources = QStringLiteral("Sources");
    QTest::newRow("one sentence") << QStringList{"move Intro 0"} << QStringList{sources, "", kTeaHistory};
    // Ticked rows enter in row order (0, 1, 3), so the page shared by rows 0 and 1 is listed once,
    // ahead of row 3's.
    QTest::newRow("duplicate addresses: two sentences of one page")
        << QStringList{"move Intro 0 3 1"} << QStringList{sources, "", kTeaHistory, kBrewGuide};
    // Moved as 3, 2, 0; rows as 0, 2, 3; the article reads 3, 0 (Intro), 2 (History).
    QTest::newRow("order of first appearance in the article")
        << QStringList{"move Intro 3", "move History 2", "move Intro 0"}
        << QStringList{sources, "", kBrewGuide, kTeaHistory, kMatchaWiki, kLicence};
    // Within one run, deleting rows from the list does not lose the addresses of sentences already
    // moved.
    QTest::newRow("deleted rows keep their addresses")
        << QStringList{"move Intro 0 3", "delete 0 3"} << QStringList{sources, "", kTeaHistory, kBrewGuide};
    QTest::newRow("deleted rows, all of them")
        << QStringList{"move Intro 0 2 3", "delete 0 1 2 3 4 5 6 7 8 9"}
        << QStringList{sources, "", kTeaHistory, kMatchaWiki, kBrewGuide, kLicence};
    // After a fresh start the addresses come from the rows saved with the project, so the sentence
    // of a row deleted before saving is no longer known.
    QTest::newRow("reopened project: the rows give the addresses")
        << QStringList{"move Intro 0 2", "reopen"} << QStringList{sources, "", kTeaHistory, kMatchaWiki, kLicence};
    QTest::newRow("reopened project: a sentence whose row was deleted is left out")
        << QStringList{"move Intro 0 3", "delete 0", "reopen"} << QStringList{sources, "", kBrewGuide};
    // Opening the project again in the same run still finds the address of the deleted row 0.
    QTest::newRow("project opened again while the program runs: moved sentences are remembered")
        << QStringList{"move Intro 0 3", "delete 0", "reopen-same"}
        << QStringList{sources, "", kTeaHistory, kBrewGuide};
    // Row 5 is saved with its blanks and line feed, yet the sentence as moved into the article is
    // still recognized.
    QTest::newRow("reopened project: blanks and a line feed of the row")
        << QStringList{"move Intro 5", "reopen"} << QStringList{sources, "", kSencha};
    QTest::newRow("wikipedia address: the licence line")
        << QStringList{"move Intro 2"} << QStringList{sources, "", kMatchaWiki, kLicence};
    // The Wikipedia host is recognized regardless of case.
    QTest::newRow("wikipedia host in capitals") << QStringList{"move Intro 9"}
                                                << QStringList{sources, "", kUpperCaseWiki, kLicence};
    QTest::newRow("lookalike host and path: no licence line")
        << QStringList{"move Intro 7 8"} << QStringList{sources, "", kLookalikeHost, kLookalikePath};
    QTest::newRow("option off") << QStringList{"move Intro 0 2", "off"} << QStringList{};
    // Row 4 has no address, so only row 3 is listed; with row 4 alone, no section is added at all.
    QTest::newRow("unknown address left out") << QStringList{"move Intro 4 3"}
                                              << QStringList{sources, "", kBrewGuide};
    QTest::newRow("no known address: no section") << QStringList{"move Intro 4"} << QStringList{};
    // A sentence matches only as it stands whole, so any edit inside it, or its removal, drops its
    // address.
    QTest::newRow("a sentence the writer changed is left out")
        << QStringList{"move Intro 0 3", "edit comes from|came from"} << QStringList{sources, "", kBrewGuide};
    QTest::newRow("a sentence the writer removed is left out")
        << QStringList{"move Intro 0 3", "edit Green tea comes from China. |"}
        << QStringList{sources, "", kBrewGuide};
    // The writer's own words before and after a sentence, separated from it by white space, do not
    // stop it from matching.
    QTest::newRow("the writer's own words around a sentence")
        << QStringList{"move Intro 3", "edit Tea is|As everyone says:\r\n\tTea is",
                       "edit boiling.|boiling.\r\nIndeed."}
        << QStringList{sources, "", kBrewGuide};
    QTest::newRow("the longest sentence that starts at a place wins")
        << QStringList{"move Intro 6"} << QStringList{sources, "", kSlow};
    QTest::newRow("a shorter sentence before a longer one")
        << QStringList{"move Intro 3 6"} << QStringList{sources, "", kBrewGuide, kSlow};

    // Headings are indexed by the order of headingLanguages(); the first two languages share
    // "Sources".
    const QStringList headings{"Sources", "Sources", "Quellen", "Fonti",  "Fontes",
                               "Fuentes", "Bronnen", "Sumber",  "Lähteet", "Kilder"};
    const QList<HeadingLanguage> languages = headingLanguages();
    for (qsizetype i = 0; i < languages.size(); ++i) {
        const QString name = headingLanguageName(languages.at(i));
        QTest::addRow("heading: %s", qPrintable(name))
            << QStringList{"move Intro 0", "language " + name} << QStringList{headings.at(i), "", kTeaHistory};
    }
}

void TestArticleSources::sourcesOfArticles()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, section);
    QTemporaryDir folder;
    std::unique_ptr<Workspace> ws = workspaceWithRows();
    runSteps(ws, steps, folder.path());
    // The test stops here when a step failed inside runSteps, whose checks returned only from the
    // helper.
    if (QTest::currentTestFailed())
        return;
    const QString article = ws->article;
    // The article ends in neither a blank nor a line feed, so the expected text adds exactly one
    // empty line before the section; an empty section means the published text is the article
    // alone.
    QVERIFY(!article.endsWith(u' ') && !article.endsWith(u'\n'));
    QCOMPARE(publishedArticle(*ws),
             section.isEmpty() ? article : article + QStringLiteral("\r\n\r\n") + section.join(QStringLiteral("\r\n")));
}

// The whole text, once, as a writer sees it: the article's own layout, then the section; white
// space the writer left at the end gives way to one empty line.
void TestArticleSources::publishedTextInFull()
{
    std::unique_ptr<Workspace> ws = workspaceWithRows();
    QTemporaryDir folder;
    runSteps(ws, {"move Introduction 0 1", "move History 2", "language German"}, folder.path());
    // Trailing white space is added by hand to show it giving way to one empty line in the
    // published text.
    ws->setArticle(ws->article + QStringLiteral(" \r\n\r\n"));
    // The count of 15 runs from "Introduction\r\n\r\nGreen" through "tea.", with
    // "hand.\r\n\r\nHistory\r\n\r\nMatcha" counted as one blank-free word.
    QCOMPARE(publishedArticle(*ws),
             QStringLiteral("(Words  15 )\r\n\r\n"
                            "Introduction\r\n\r\nGreen tea comes from China. It is picked by hand.\r\n\r\n"
                            "History\r\n\r\nMatcha is a powdered green tea.\r\n\r\n"
                            "Quellen\r\n\r\n"
                            "https://tea.example/history\r\n"
                            "https://de.wikipedia.org/wiki/Matcha\r\n"
                            "Text from Wikipedia is available under the Creative Commons Attribution-ShareAlike "
                            "4.0 License: https://creativecommons.org/licenses/by-sa/4.0/"));
    // The article itself is unchanged.
    QVERIFY(ws->article.endsWith(QStringLiteral(" \r\n\r\n")));
}

void TestArticleSources::fastSearchAgreesWithThePlainReading_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("knownSentences");
    QTest::newRow("small") << 100 << 30;
    QTest::newRow("larger") << 2000 << 400;
}

// Known sentences of few, short words, so that they start alike, end alike and stand inside one
// another, some of them past the length limit, some without an address and some twice (the
// first row counts); articles made of them, of other words and of white space of every kind.
void TestArticleSources::fastSearchAgreesWithThePlainReading()
{
    QFETCH(int, pieces);
    QFETCH(int, knownSentences);
    // Seeding with pieces keeps each row's random cases the same on every run.
    QRandomGenerator random(pieces);
    const QStringList vocabulary{"a", "b", "ab", "a.", "b.", "tea", "Tea.", "é"};
    const QStringList separators{" ", " ", " ", "\r\n", "\t", "\r\n\r\n", "  "};
    const auto pick = [&random](const QStringList &list) { return list.at(random.bounded(int(list.size()))); };
    const auto words = [&](int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out.append(pick(vocabulary));
        return out.join(u' ');
    };
    for (int round = 0; round < 5; ++round) {
        Workspace ws;
        QList<std::pair<QString, QString>> known;
        for (int k = 0; k < knownSentences; ++k) {
            // Every twentieth sentence takes 1 to 400 words, the others 1 to 6.
            const QString text = words(1 + random.bounded(k % 20 == 0 ? 400 : 6));
            // Every seventh sentence has no address, and addresses repeat every 50 rows, so
            // several sentences share one.
            const QString url = k % 7 == 0 ? QString() : QStringLiteral("https://site.example/%1").arg(k % 50);
            ws.sentences.append(text, url);
            // known keeps the first row of each text, as the reference reading expects for
            // duplicates.
            if (std::none_of(known.cbegin(), known.cend(), [&](const auto &e) { return e.first == text; }))
                known.append({text, url});
        }
        QString article;
        for (int i = 0; i < pieces; ++i) {
            // Each piece is, at even odds, a whole known sentence or 1 to 3 vocabulary words,
            // followed by a random separator.
            article += random.bounded(2) ? known.at(random.bounded(int(known.size()))).first
                                         : words(1 + random.bounded(3));
            article += pick(separators);
        }
        ws.setArticle(article);
        // The reference reads the same article and known list, so any difference comes from
        // articleSourceAddresses.
        QCOMPARE(articleSourceAddresses(ws), plainSourceAddresses(ws.article, known));
    }
}

void TestArticleSources::optionInServicesIni_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("on");
    // A missing file, group or value, and an unrecognized word, all leave the option on; only
    // "false", "False" with blanks around it, and "0" turn it off.
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("no group") << QByteArray("[Search]\nBackend=demo\n") << true;
    QTest::newRow("empty value") << QByteArray("[Publish]\nSources=\n") << true;
    QTest::newRow("true") << QByteArray("[Publish]\nSources=true\n") << true;
    QTest::newRow("false") << QByteArray("[Publish]\nSources=false\n") << false;
    QTest::newRow("False, blanks around") << QByteArray("[Publish]\nSources = False \n") << false;
    QTest::newRow("0") << QByteArray("[Publish]\nSources=0\n") << false;
    QTest::newRow("unknown word") << QByteArray("[Publish]\nSources=perhaps\n") << true;
}

void TestArticleSources::optionInServicesIni()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("services.ini"));
    if (!file.isEmpty()) {
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
    }
    QCOMPARE(loadPublishWithSources(path), on);
    // What is saved is read back.
    QVERIFY(savePublishWithSources(!on, path));
    QCOMPARE(loadPublishWithSources(path), !on);
}

void TestArticleSources::savingTheOptionKeepsTheRestOfTheFile()
{
    QTemporaryDir folder;
    // The file sits in a subfolder that is created first.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("velmora/services.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Search]\nBackend=searxng\nSearxngUrl=https://searx.example.org/\n");
    }
    // Saving the option leaves the keys of the Search group as they were.
    QVERIFY(savePublishWithSources(false, path));
    const QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Search/Backend")).toString(), QStringLiteral("searxng"));
    QCOMPARE(ini.value(QStringLiteral("Search/SearxngUrl")).toString(), QStringLiteral("https://searx.example.org/"));
    QCOMPARE(ini.value(QStringLiteral("Publish/Sources")).toString(), QStringLiteral("false"));

    // A folder that cannot be written: false with a reason.
    QString error;
    // A path under /proc cannot be created, so saving fails and the error names the path.
    QVERIFY(!savePublishWithSources(true, QStringLiteral("/proc/velmora/services.ini"), &error));
    QVERIFY(error.contains(QStringLiteral("/proc/velmora/services.ini")));
}

QTEST_GUILESS_MAIN(TestArticleSources)
#include "tst_article_sources.moc"
