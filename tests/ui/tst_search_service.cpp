// The "Search Service..." dialog on its own and in the window: the back ends and their
// addresses, the keyboard, the Test button, and OK that saves to services.ini and applies the
// choice to the gateway the window hosts.

#include "search_service_dialog.h"
#include "ui_fixture.h"

#include "common/memory_secret_store.h"
#include "common/test_files.h"

#include "gateway/builtin_gateway.h"
#include "shell/service_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace velmora;
using velmora::gateway::SearchChoice;
using velmora::test::WindowFixture;

namespace {

// Sets the back end and the two addresses only; every other field of SearchChoice keeps its
// default, the Brave key included.
SearchChoice makeChoice(const QString &backend, const QString &searxng = QString(),
                        const QString &wiki = QString())
{
    SearchChoice c;
    c.backend = backend;
    c.searxngUrl = searxng;
    c.wikiApiUrl = wiki;
    return c;
}

// An address on 127.0.0.1 where nothing listens.
QString closedPortAddress()
{
    // Port 0 lets the system choose a free port; the listener is closed again, so the address
    // points where nothing listens. Returns an empty string if listening fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return QString();
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// Runs `inDialog` on the modal dialog once it is up, from inside the event loop that shows it.
void whenDialogShows(const std::function<void(SearchServiceDialog *)> &inDialog)
{
    // Only a SearchServiceDialog is passed on; any other modal dialog that shows is left alone.
    velmora::test::whenModalDialogShows([inDialog](QDialog *dialog) {
        if (auto *searchService = qobject_cast<SearchServiceDialog *>(dialog))
            inDialog(searchService);
    });
}

QPushButton *okButton(SearchServiceDialog &dialog)
{
    // Finds the dialog's button box and returns its OK button.
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

} // namespace

// Covers the dialog alone (choice, fields, keyboard, Test, Brave key), then its use from the
// window (menu, shortcut, OK and Cancel, locking).
class TestSearchService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void showsTheChoice_data();
    void showsTheChoice();
    void fieldsMakeTheChoice();
    void placeholdersFitTheirFields();
    void usableChoices_data();
    void usableChoices();
    void keyboardOrderEnterAndEsc();
    void testButtonSaysWhatCameBack_data();
    void testButtonSaysWhatCameBack();
    void closingDuringTestIsSafe();

    void braveNeedsAUsableKey_data();
    void braveNeedsAUsableKey();
    void withoutKeyringTheFileOnlyWhenTicked();
    void forgottenKeyIsGoneAlsoOnCancel();

    void commandReachableFromMenuAndKeyboard();
    void okSavesAndAppliesCancelDiscards();
    void endpointsOfTheirOwnAreSaidToStay();
    void lockedDuringRun();
};

void TestSearchService::initTestCase()
{
    // Once before all slots, since later slots write and remove ServiceSettings::defaultIniPath().
    velmora::test::usePrivateHome();
}

void TestSearchService::showsTheChoice_data()
{
    // An unknown back end name such as "bing" shows as "wikipedia", with its address field
    // enabled.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("wikiEnabled");
    QTest::addColumn<bool>("searxngEnabled");
    QTest::newRow("demo") << "demo"
                          << "demo" << false << false;
    QTest::newRow("wikipedia") << "wikipedia"
                               << "wikipedia" << true << false;
    QTest::newRow("searxng") << "searxng"
                             << "searxng" << false << true;
    QTest::newRow("unknown name: the default") << "bing"
                                               << "wikipedia" << true << false;
}

void TestSearchService::showsTheChoice()
{
    QFETCH(QString, backend);
    QFETCH(QString, checked);
    QFETCH(bool, wikiEnabled);
    QFETCH(bool, searxngEnabled);
    // Both addresses are given in every row, so the fields show both whatever back end is checked;
    // only which field is enabled follows the choice.
    SearchServiceDialog dialog(makeChoice(backend, QStringLiteral("https://searx.example.org/"),
                                          QStringLiteral("https://wiki.example.org/w/api.php")),
                               QStringLiteral("German"));
    // Exactly one radio button is checked, the one named in `checked`.
    for (const char *name : {"demo", "wikipedia", "searxng"})
        QCOMPARE(dialog.findChild<QRadioButton *>(QLatin1String(name))->isChecked(),
                 checked == QLatin1String(name));
    auto *wiki = dialog.findChild<QLineEdit *>(QStringLiteral("WikiApiUrl"));
    auto *searxng = dialog.findChild<QLineEdit *>(QStringLiteral("SearxngUrl"));
    QCOMPARE(wiki->text(), QStringLiteral("https://wiki.example.org/w/api.php"));
    QCOMPARE(searxng->text(), QStringLiteral("https://searx.example.org/"));
    QCOMPARE(wiki->placeholderText(), QStringLiteral("empty: Wikipedia of the heading language"));
    QCOMPARE(wiki->isEnabled(), wikiEnabled);
    QCOMPARE(searxng->isEnabled(), searxngEnabled);
    // choice() reports the checked button, so "bing" reads back as "wikipedia".
    QCOMPARE(dialog.choice().backend, checked);
}

void TestSearchService::placeholdersFitTheirFields()
{
    SearchServiceDialog dialog(makeChoice(QStringLiteral("searxng")), QStringLiteral("English"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    int fields = 0;
    // Only fields with a placeholder are measured.
    for (QLineEdit *field : dialog.findChildren<QLineEdit *>()) {
        if (field->placeholderText().isEmpty())
            continue;
        ++fields;
        // Where the style lets the text show, less the 2 pixels a line edit keeps on each side.
        QStyleOptionFrame frame;
        frame.initFrom(field);
        frame.rect = field->rect();
        frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field);
        const QMargins margins = field->textMargins();
        // The contents rectangle, less the text margins and the 2 pixels per side, gives the room;
        // the placeholder's width in the field's font must fit in it.
        const int room = contents.width() - margins.left() - margins.right() - 4;
        const int needed = field->fontMetrics().horizontalAdvance(field->placeholderText());
        QVERIFY2(room >= needed,
                 qPrintable(
                     QStringLiteral("%1: %2 pixels for %3").arg(field->objectName()).arg(room).arg(needed)));
    }
    // At least one placeholder was measured, so the loop did not pass on nothing.
    QVERIFY(fields > 0);
}

void TestSearchService::fieldsMakeTheChoice()
{
    SearchServiceDialog dialog(makeChoice(QStringLiteral("demo")), QStringLiteral("English"));
    // click() changes the checked button through its signals, as a user click would, so the field
    // is enabled.
    dialog.findChild<QRadioButton *>(QStringLiteral("searxng"))->click();
    auto *searxng = dialog.findChild<QLineEdit *>(QStringLiteral("SearxngUrl"));
    QVERIFY(searxng->isEnabled());
    // An empty SearXNG address cannot be used: OK and Test wait for one, and the line says why.
    QVERIFY(!okButton(dialog)->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("test"))->isEnabled());
    QVERIFY(!dialog.statusText().isEmpty());
    // Blanks around the address are trimmed: the choice below has none, and OK enables.
    searxng->setText(QStringLiteral("  https://searx.example.org/  "));
    QVERIFY(okButton(dialog)->isEnabled());
    QVERIFY(dialog.statusText().isEmpty());
    const SearchChoice choice = dialog.choice();
    QCOMPARE(choice.backend, QStringLiteral("searxng"));
    QCOMPARE(choice.searxngUrl, QStringLiteral("https://searx.example.org/"));
    // No MediaWiki address was given, so it stays empty.
    QCOMPARE(choice.wikiApiUrl, QString());
}

void TestSearchService::usableChoices_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("searxng");
    QTest::addColumn<QString>("wiki");
    QTest::addColumn<bool>("usable");
    // The rows say: demo ignores both addresses; Wikipedia may be empty (the heading language's
    // Wikipedia) or an http(s) address with a host; SearXNG needs such an address, not a file
    // address or bare words.
    QTest::newRow("demo, addresses ignored") << "demo"
                                             << "junk"
                                             << "junk" << true;
    QTest::newRow("wikipedia of the heading language") << "wikipedia"
                                                       << ""
                                                       << "" << true;
    QTest::newRow("own MediaWiki") << "wikipedia"
                                   << ""
                                   << "http://127.0.0.1:8080/w/api.php" << true;
    QTest::newRow("MediaWiki not a web address") << "wikipedia"
                                                 << ""
                                                 << "ftp://example.org/api.php" << false;
    QTest::newRow("MediaWiki without host") << "wikipedia"
                                            << ""
                                            << "https://" << false;
    QTest::newRow("searxng without address") << "searxng"
                                             << ""
                                             << "" << false;
    QTest::newRow("searxng https") << "searxng"
                                   << "https://searx.example.org/"
                                   << "" << true;
    QTest::newRow("searxng file address") << "searxng"
                                          << "file:///etc/passwd"
                                          << "" << false;
    QTest::newRow("searxng bare words") << "searxng"
                                        << "searx example"
                                        << "" << false;
}

void TestSearchService::usableChoices()
{
    QFETCH(QString, backend);
    QFETCH(QString, searxng);
    QFETCH(QString, wiki);
    QFETCH(bool, usable);
    // The static check and the dialog's OK button agree: an empty problem text means usable.
    QCOMPARE(SearchServiceDialog::problemWith(makeChoice(backend, searxng, wiki)).isEmpty(), usable);
    SearchServiceDialog dialog(makeChoice(backend, searxng, wiki), QStringLiteral("English"));
    QCOMPARE(okButton(dialog)->isEnabled(), usable);
}

void TestSearchService::keyboardOrderEnterAndEsc()
{
    SearchServiceDialog dialog(makeChoice(QStringLiteral("wikipedia")), QStringLiteral("English"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *wikipedia = dialog.findChild<QRadioButton *>(QStringLiteral("wikipedia"));
    auto *wiki = dialog.findChild<QLineEdit *>(QStringLiteral("WikiApiUrl"));
    // Tab order starts from the checked back end.
    wikipedia->setFocus();
    // From the chosen back end to its address, then Test, OK and Cancel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), wiki);
    QStringList order;
    // Three more Tabs; each focused button's text is recorded with its & mnemonic marks removed,
    // "?" when focus lands on something else.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
        order << (button ? button->text().remove(QLatin1Char('&')) : QStringLiteral("?"));
    }
    QCOMPARE(order, (QStringList{QStringLiteral("Test"), QStringLiteral("OK"), QStringLiteral("Cancel")}));

    // Arrow keys move between the back ends.
    wikipedia->setFocus();
    // Down moves from "wikipedia" to "searxng", the next back end, and checks it.
    QTest::keyClick(wikipedia, Qt::Key_Down);
    QCOMPARE(dialog.choice().backend, QStringLiteral("searxng"));
    // Enter in an address field does not accept a choice that cannot be used ...
    auto *searxng = dialog.findChild<QLineEdit *>(QStringLiteral("SearxngUrl"));
    searxng->setFocus();
    // The SearXNG address is still empty, so Return leaves the dialog open.
    QTest::keyClick(searxng, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // ... and accepts one that can.
    QTest::keyClicks(searxng, QStringLiteral("http://127.0.0.1:9/"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClick(searxng, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);

    SearchServiceDialog second(makeChoice(QStringLiteral("demo")), QStringLiteral("English"));
    second.show();
    QVERIFY(QTest::qWaitForWindowActive(&second));
    QSignalSpy rejected(&second, &QDialog::rejected);
    // Esc goes to whatever widget holds focus in the newly shown dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
}

void TestSearchService::testButtonSaysWhatCameBack_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("found");
    QTest::newRow("demo pages") << "demo" << QString() << true;
    // closedPortAddress runs while rows are built, so each row has its own port.
    QTest::newRow("SearXNG that is not there") << "searxng" << closedPortAddress() << false;
    // The address ends in "/", so "w/api.php" completes the MediaWiki path.
    QTest::newRow("MediaWiki that is not there") << "wikipedia" << closedPortAddress() + "w/api.php" << false;
}

void TestSearchService::testButtonSaysWhatCameBack()
{
    QFETCH(QString, backend);
    QFETCH(QString, address);
    QFETCH(bool, found);
    // The address fills the SearXNG field for "searxng" and the MediaWiki field otherwise; for
    // demo it is empty.
    const SearchChoice choice = backend == QLatin1String("searxng") ? makeChoice(backend, address)
                                                                    : makeChoice(backend, QString(), address);
    SearchServiceDialog dialog(choice, QStringLiteral("English"));
    dialog.setTestQuery(QStringLiteral("green tea"));
    dialog.show();
    QSignalSpy finished(&dialog, &SearchServiceDialog::testFinished);
    auto *test = dialog.findChild<QPushButton *>(QStringLiteral("test"));
    // These checks run right after the click, before control returns to the event loop, so the
    // test has begun but not yet finished.
    QTest::mouseClick(test, Qt::LeftButton);
    // The search runs off the user-interface thread, with a busy cursor and Test held down.
    QVERIFY(dialog.isTesting());
    QVERIFY(!test->isEnabled());
    QCOMPARE(dialog.cursor().shape(), Qt::BusyCursor);
    // Waits up to 30 s for testFinished, whose first argument is the message the status line
    // shows.
    QVERIFY(finished.wait(30000));
    QVERIFY(!dialog.isTesting());
    QVERIFY(test->isEnabled());
    QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
    const QString message = finished.first().first().toString();
    QCOMPARE(dialog.statusText(), message);
    if (found) {
        // Matches, for example, "3 addresses came back for "green tea"." or "1 address came back
        // for …".
        QVERIFY2(message.contains(QRegularExpression(QStringLiteral("^\\d+ address(es)? came back for "
                                                                    "\"green tea\"\\.$"))),
                 qPrintable(message));
    } else {
        // None came back, and the line says why in words of its own.
        QVERIFY2(message.startsWith(QStringLiteral("No addresses came back: ")), qPrintable(message));
        // More than five characters after the prefix, so some reason follows it.
        QVERIFY2(message.size() > QStringLiteral("No addresses came back: ").size() + 5, qPrintable(message));
    }
}

void TestSearchService::closingDuringTestIsSafe()
{
    // A SearXNG that takes the connection and never answers: the dialog goes away mid-test.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    {
        SearchServiceDialog dialog(
            makeChoice(QStringLiteral("searxng"),
                       QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())),
            QStringLiteral("English"));
        dialog.show();
        // runTest is called directly; the server takes the connection but never answers, so the
        // test stays running.
        dialog.runTest();
        QVERIFY(dialog.isTesting());
        dialog.runTest(); // a second click while one runs does nothing
        // A short wait lets the request start before the block ends and destroys the dialog
        // mid-test.
        QTest::qWait(50);
    }
    // The test's thread goes on alone until its request gives up; nothing refers to the dialog.
    silent.close();
    // Events still pending after the dialog is gone run here; the slot passes if nothing goes
    // wrong in them.
    QTest::qWait(100);
}

void TestSearchService::braveNeedsAUsableKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("usable");
    // A usable key has text left after trimming, no blank inside and only ASCII characters.
    QTest::newRow("no key") << "" << false;
    QTest::newRow("a key") << "BSAabc123" << true;
    QTest::newRow("blanks around are trimmed") << "  BSAabc123 " << true;
    QTest::newRow("a blank inside") << "BSA abc" << false;
    QTest::newRow("beyond ASCII") << "BSAäbc" << false;
}

void TestSearchService::braveNeedsAUsableKey()
{
    QFETCH(QString, key);
    QFETCH(bool, usable);
    SearchServiceDialog dialog(makeChoice(QStringLiteral("demo")), QStringLiteral("English"));
    // The key field stays disabled until Brave is chosen.
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("BraveKey"));
    QVERIFY(!field->isEnabled());
    dialog.findChild<QRadioButton *>(QStringLiteral("brave"))->click();
    QVERIFY(field->isEnabled());
    field->setText(key);
    QCOMPARE(okButton(dialog)->isEnabled(), usable);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("test"))->isEnabled(), usable);
    QCOMPARE(dialog.statusText().isEmpty(), usable);
    QCOMPARE(dialog.choice().backend, QStringLiteral("brave"));
    // In every row the choice holds the trimmed key, usable or not.
    QCOMPARE(dialog.choice().braveKey, key.trimmed());
    // Without a key store the key lives as long as the window, and the dialog says so.
    QCOMPARE(dialog.keyNote(), QStringLiteral("The key is used until Velmora closes."));
}

void TestSearchService::withoutKeyringTheFileOnlyWhenTicked()
{
    QTemporaryDir dir;
    // One store for all three dialogs: a keyring that reports Unavailable with that message, a key
    // file in the temporary folder, and the name "brave". A file written through one dialog is
    // read by the next.
    const auto keys = std::make_shared<ApiKeyStore>(
        std::make_shared<test::MemorySecretStore>(SecretResult::Status::Unavailable,
                                                  QStringLiteral("Could not connect: No such file or directory")),
        std::make_shared<KeyFileStore>(dir.path()), QStringLiteral("brave"));
    // A null key leaves the field as the dialog fills it from the store; any other value, empty
    // included, is typed over it.
    const auto open = [&keys](const QString &key) {
        auto dialog = std::make_unique<SearchServiceDialog>(makeChoice(QStringLiteral("brave")), QStringLiteral("English"));
        dialog->setKeyStore(keys);
        if (!key.isNull())
            dialog->findChild<QLineEdit *>(QStringLiteral("BraveKey"))->setText(key);
        return dialog;
    };

    // No keyring: the dialog says so, and the file is offered but not chosen.
    auto dialog = open(QStringLiteral("BSAsession"));
    auto *file = dialog->findChild<QCheckBox *>(QStringLiteral("keepKeyInFile"));
    // Without a keyring the file option shows, unticked.
    QVERIFY(!file->isHidden());
    QVERIFY(!file->isChecked());
    QVERIFY2(file->text().contains(QStringLiteral("brave.key (readable only by you)")), qPrintable(file->text()));
    QVERIFY2(dialog->keyNote().startsWith(QStringLiteral(
                 "No desktop keyring is available (Could not connect: No such file or directory).")),
             qPrintable(dialog->keyNote()));
    QVERIFY(dialog->keyNote().contains(QStringLiteral("stored unencrypted")));
    okButton(*dialog)->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->choice().braveKey, QStringLiteral("BSAsession"));
    // OK without the tick keeps the key in the choice only; no file is written.
    QVERIFY(!QFileInfo::exists(keys->keyFilePath()));

    // Ticked: the key goes into the file, readable only by the writer.
    dialog = open(QStringLiteral("BSAinfile"));
    file = dialog->findChild<QCheckBox *>(QStringLiteral("keepKeyInFile"));
    file->click();
    QCOMPARE(dialog->keyNote(),
             QStringLiteral("No desktop keyring is available (Could not connect: No such file or directory). "
                            "The key is then stored unencrypted in a file that only you can read."));
    okButton(*dialog)->click();
    // The file holds the key and a newline; no group or other read or write bits are set.
    QCOMPARE(test::readAll(keys->keyFilePath()), QByteArray("BSAinfile\n"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFileInfo(keys->keyFilePath()).permissions() & others, QFileDevice::Permissions());

    // Next time the key comes from the file, the choice still ticked; unticking removes the file.
    dialog = open(QString());
    QCOMPARE(dialog->choice().braveKey, QStringLiteral("BSAinfile"));
    file = dialog->findChild<QCheckBox *>(QStringLiteral("keepKeyInFile"));
    QVERIFY(file->isChecked());
    // Unticking and pressing OK removes the file.
    file->click();
    okButton(*dialog)->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!QFileInfo::exists(keys->keyFilePath()));
}

void TestSearchService::forgottenKeyIsGoneAlsoOnCancel()
{
    WindowFixture f;
    auto keyring = std::make_shared<test::MemorySecretStore>();
    keyring->secrets.insert(QStringLiteral("brave"), QStringLiteral("BSAkept"));
    QTemporaryDir dir;
    // The keyring already holds the key the choice below names.
    f.window->setApiKeyStore(std::make_shared<ApiKeyStore>(keyring, std::make_shared<KeyFileStore>(dir.path()),
                                                           QStringLiteral("brave")));
    SearchChoice brave = makeChoice(QStringLiteral("brave"));
    brave.braveKey = QStringLiteral("BSAkept");
    const auto builtin = std::make_shared<gateway::BuiltinGateway>(brave);
    f.window->setBuiltinGateway(builtin, brave);
    f.window->show();

    // "forgetKey" clears the stored key at once; reject() afterwards does not bring it back.
    whenDialogShows([](SearchServiceDialog *dialog) {
        QCOMPARE(dialog->keyNote(), QStringLiteral("The key is kept in the desktop keyring."));
        dialog->findChild<QPushButton *>(QStringLiteral("forgetKey"))->click();
        dialog->reject();
    });
    // openSearchServiceDialog returns once the modal dialog closes; the callback ran inside it.
    f.window->openSearchServiceDialog();
    QVERIFY(keyring->secrets.isEmpty());
    QVERIFY(f.window->searchChoice().braveKey.isEmpty());
    QVERIFY(builtin->choice().braveKey.isEmpty());
    // Only the key is cleared from the window's choice and the gateway's; the back end stays
    // "brave".
    QCOMPARE(f.window->searchChoice().backend, QStringLiteral("brave"));
}

void TestSearchService::commandReachableFromMenuAndKeyboard()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QAction *action = f.window->searchServiceAction();
    QVERIFY(action);
    // The action sits in the results menu, its text begins with a space, and it has a shortcut.
    QVERIFY(f.window->resultsMenu()->actions().contains(action));
    QCOMPARE(action->text(), QStringLiteral(" Search Service..."));
    QVERIFY(!action->shortcut().isEmpty());

    // From the menu.
    bool shown = false;
    whenDialogShows([&shown](SearchServiceDialog *dialog) {
        shown = true;
        dialog->reject();
    });
    // trigger() opens the dialog as the menu item would.
    action->trigger();
    QVERIFY(shown);

    // From the keyboard, with the focus in the keyword box.
    shown = false;
    whenDialogShows([&shown](SearchServiceDialog *dialog) {
        shown = true;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // The window is made active again after the first dialog, so the shortcut reaches it.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.control("txtSearchKeyword")->setFocus();
    // The action's own shortcut, sent to the keyword box; QTRY waits for the dialog, which opens
    // through the event loop.
    QTest::keySequence(f.control("txtSearchKeyword"), action->shortcut());
    QTRY_VERIFY(shown);
}

void TestSearchService::okSavesAndAppliesCancelDiscards()
{
    WindowFixture f;
    const QString ini = ServiceSettings::defaultIniPath();
    // Starting without the file lets the Cancel check see that nothing was written.
    QFile::remove(ini);
    const auto builtin = std::make_shared<gateway::BuiltinGateway>(makeChoice(QStringLiteral("demo")));
    f.window->setBuiltinGateway(builtin, makeChoice(QStringLiteral("demo")));
    // The window's research run uses the gateway given to it.
    QCOMPARE(f.window->researchRun().searchGateway(), builtin);
    f.window->show();

    // Cancel: nothing saved, nothing applied.
    whenDialogShows([](SearchServiceDialog *dialog) {
        dialog->findChild<QRadioButton *>(QStringLiteral("searxng"))->click();
        dialog->findChild<QLineEdit *>(QStringLiteral("SearxngUrl"))
            ->setText(QStringLiteral("https://a.example/"));
        dialog->reject();
    });
    f.window->openSearchServiceDialog();
    QVERIFY(!QFile::exists(ini));
    QCOMPARE(builtin->choice().backend, QStringLiteral("demo"));
    QCOMPARE(f.window->searchChoice().backend, QStringLiteral("demo"));

    // OK: saved to [Search], applied to the gateway; the other groups of the file stay.
    {
        // The block ends the QSettings object, which writes the Services group to disk before the
        // dialog saves.
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Services/BlockedDomain"), QStringLiteral("blocked.example"));
    }
    whenDialogShows([](SearchServiceDialog *dialog) {
        // The dialog opens on the choice in effect.
        QCOMPARE(dialog->choice().backend, QStringLiteral("demo"));
        dialog->findChild<QRadioButton *>(QStringLiteral("searxng"))->click();
        dialog->findChild<QLineEdit *>(QStringLiteral("SearxngUrl"))
            ->setText(QStringLiteral("https://b.example/"));
        okButton(*dialog)->click();
    });
    f.window->openSearchServiceDialog();
    // No question or message was shown; the failure message joins any shown texts with "|".
    QVERIFY2(f.askedTexts().isEmpty(), qPrintable(f.askedTexts().join(QLatin1Char('|'))));
    const SearchChoice saved = SearchChoice::load(ini);
    QCOMPARE(saved.backend, QStringLiteral("searxng"));
    QCOMPARE(saved.searxngUrl, QStringLiteral("https://b.example/"));
    // The gateway, the window and the file hold the same choice.
    QCOMPARE(builtin->choice(), saved);
    QCOMPARE(f.window->searchChoice(), saved);
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Services/BlockedDomain")).toString(),
             QStringLiteral("blocked.example"));
    // The choice is not an option of Settings.xml.
    QVERIFY(!QFile::exists(f.data.filePath(QStringLiteral("Settings.xml"))));
    // Removes the file so later slots start without it.
    QFile::remove(ini);
}

void TestSearchService::endpointsOfTheirOwnAreSaidToStay()
{
    // services.ini names endpoints: the window has no built-in gateway, saves the choice and
    // says why it does not take effect yet.
    WindowFixture f;
    const QString ini = ServiceSettings::defaultIniPath();
    // No built-in gateway: the window only keeps the choice.
    f.window->setBuiltinGateway(nullptr, makeChoice(QStringLiteral("wikipedia")));
    whenDialogShows([](SearchServiceDialog *dialog) {
        dialog->findChild<QRadioButton *>(QStringLiteral("demo"))->click();
        okButton(*dialog)->click();
    });
    f.window->openSearchServiceDialog();
    QCOMPARE(SearchChoice::load(ini).backend, QStringLiteral("demo"));
    // Exactly one message is shown, and it names the [Services] group.
    QCOMPARE(f.askedTexts().size(), 1);
    QVERIFY2(f.askedTexts().first().contains(QStringLiteral("[Services]")),
             qPrintable(f.askedTexts().first()));
    QFile::remove(ini);
}

void TestSearchService::lockedDuringRun()
{
    WindowFixture f;
    f.window->show();
    // While a run locks the controls, the Search Service action is disabled; unlocking enables it
    // again.
    f.window->LockAllControl(true);
    QVERIFY(!f.window->searchServiceAction()->isEnabled());
    f.window->LockAllControl(false);
    QVERIFY(f.window->searchServiceAction()->isEnabled());
}

// QTEST_MAIN builds a QApplication, which the widgets need, then runs every private slot in order.
QTEST_MAIN(TestSearchService)
#include "tst_search_service.moc"
