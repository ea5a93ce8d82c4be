// The Brave Search key in the window, with a real keyring: the Search Service dialog keeps it in
// GNOME Keyring, shows it on request and forgets it; a whole run with it, and one that the
// service refuses with 401, leave its text in no file of the home folder and in no entry of
// errorLog.txt.

#include "common/test_files.h"
#include "keyring_session.h"
#include "search_complete_notice.h"
#include "search_service_dialog.h"
#include "ui_fixture.h"

#include "research/search_standins.h"

#include "gateway/builtin_gateway.h"
#include "keyring/keychain_store.h"
#include "shell/error_log.h"
#include "shell/service_settings.h"
#include "store/project_file.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

std::shared_ptr<ApiKeyStore> keyringStore()
{
    return ApiKeyStore::forBrave(std::make_shared<KeychainStore>(20000));
}

void typeKey(SearchServiceDialog *dialog, const QString &key)
{
    dialog->findChild<QRadioButton *>(QStringLiteral("brave"))->click();
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("BraveKey"));
    field->clear();
    QTest::keyClicks(field, key);
}

QPushButton *okButton(QDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

} // namespace

class TestKeyringWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogKeepsShowsAndForgetsTheKey();
    void wholeRunsLeaveNoTrace();

private:
    QString m_home; // the session's home folder, where the keyring keeps its files
};

void TestKeyringWindow::initTestCase()
{
    if (!inKeyringSession())
        QSKIP(kNoKeyringSession);
    m_home = QDir::homePath();
}

void TestKeyringWindow::dialogKeepsShowsAndForgetsTheKey()
{
    const QString key = testKey("Dialog");
    {
        gateway::SearchChoice choice;
        choice.backend = QStringLiteral("wikipedia");
        SearchServiceDialog dialog(choice, QStringLiteral("English"));
        dialog.setKeyStore(keyringStore());
        QCOMPARE(dialog.keyNote(), QStringLiteral("OK keeps the key in the desktop keyring."));
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("keepKeyInFile"))->isHidden());
        typeKey(&dialog, key);
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("BraveKey"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        dialog.findChild<QCheckBox *>(QStringLiteral("showKey"))->click();
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QCOMPARE(dialog.choice().braveKey, key);
        okButton(&dialog)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(KeychainStore().read(QStringLiteral("brave")).secret, key);
    QVERIFY(!QFileInfo::exists(keyringStore()->keyFilePath()));
    QCOMPARE(filesHolding(m_home, key.toLatin1()), QStringList());

    // Opened again, the dialog shows the kept key (hidden) and says where it is.
    SearchServiceDialog again(gateway::SearchChoice(), QStringLiteral("English"));
    again.setKeyStore(keyringStore());
    auto *field = again.findChild<QLineEdit *>(QStringLiteral("BraveKey"));
    QCOMPARE(field->text(), key);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(again.keyNote(), QStringLiteral("The key is kept in the desktop keyring."));

    again.findChild<QPushButton *>(QStringLiteral("forgetKey"))->click();
    QVERIFY(again.keyForgotten());
    QVERIFY(field->text().isEmpty());
    QCOMPARE(again.statusText(), QStringLiteral("The key was forgotten."));
    QCOMPARE(int(KeychainStore().read(QStringLiteral("brave")).status), int(SecretResult::Status::NotFound));
}

void TestKeyringWindow::wholeRunsLeaveNoTrace()
{
    const QString key = testKey("Window");
    TestServer pages;
    pages.serve("/page/amber", teaPage("Amber"));
    pages.serve("/page/birch", teaPage("Birch"));
    QVERIFY(pages.start());
    BraveStandIn api(key.toStdString());
    QVERIFY(api.start());
    api.setResults({{QStringLiteral("Amber"), pages.url(QStringLiteral("/page/amber"))},
                    {QStringLiteral("Birch"), pages.url(QStringLiteral("/page/birch"))}});
    StandInFault unauthorized;
    unauthorized.status = 401;
    unauthorized.body = BraveStandIn::errorBody(401, "SUBSCRIPTION_TOKEN_INVALID", "The provided subscription token is invalid.");
    api.setFaults({unauthorized});

    WindowFixture f;
    gateway::SearchChoice start;
    start.backend = QStringLiteral("demo");
    start.braveApiUrl = api.apiUrl(); // as a proxy address in services.ini would give it
    const auto builtin = std::make_shared<gateway::BuiltinGateway>(start);
    f.window->setBuiltinGateway(builtin, start);
    f.window->setApiKeyStore(keyringStore());
    f.window->completionNotice()->setIntervals(1, 50);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));

    // The writer picks Brave Search and types the key: OK keeps it in the keyring and applies it.
    whenModalDialogShows([&key](QDialog *dialog) {
        auto *searchService = qobject_cast<SearchServiceDialog *>(dialog);
        QVERIFY(searchService);
        typeKey(searchService, key);
        okButton(dialog)->click();
    });
    f.window->openSearchServiceDialog();
    QCOMPARE(builtin->choice().backend, QStringLiteral("brave"));
    QCOMPARE(KeychainStore().read(QStringLiteral("brave")).secret, key);
    QVERIFY(readAll(ServiceSettings::defaultIniPath()).contains("Backend=brave"));
    QVERIFY(!readAll(ServiceSettings::defaultIniPath()).contains(key.toLatin1()));

    const auto research = [&f] {
        auto *box = f.control<QLineEdit>(QStringLiteral("txtSearchKeyword"));
        box->clear();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("green tea"));
        QSignalSpy finished(&f.window->researchRun(), &ResearchRun::finished);
        QTest::keyClick(box, Qt::Key_Return);
        return finished.wait(60000);
    };
    // The service answers 401: nothing found, and the error log says why, without the key.
    QVERIFY(research());
    QCOMPARE(f.ws.sentences.count(), 0);
    QFile log(errorLogPath(f.data.path()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray entries = log.readAll();
    QVERIFY2(entries.contains("refused the API key (HTTP 401)"), entries.constData());
    QVERIFY(!entries.contains(key.toLatin1()));

    // Then it answers: the lists fill, and the project saved from them holds no key either.
    api.setFaults({});
    QVERIFY(research());
    QVERIFY(f.ws.sentences.count() > 0);
    QVERIFY(f.ws.sentences.urls().contains(pages.url(QStringLiteral("/page/amber"))));
    QString error;
    QVERIFY2(SaveProjectFile(f.ws, QDir(m_home).filePath(QStringLiteral("tea.vlm")), &error), qPrintable(error));

    // The window's own home lies inside the session's home folder, beside the keyring's files.
    const QStringList holding = filesHolding(m_home, key.toLatin1());
    QVERIFY2(holding.isEmpty(), qPrintable(holding.join(u' ')));
    QVERIFY(keyringStore()->forget());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestKeyringWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyring_window.moc"
