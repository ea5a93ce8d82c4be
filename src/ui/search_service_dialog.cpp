/*
 * Shows a dialog that chooses where searches go: bundled demo pages, a MediaWiki API, a SearXNG
 * instance or Brave Search with an API key. It returns that choice through choice(). Every toggle
 * or edit runs updateState, which enables only the chosen back end's fields, checks the choice
 * with problemWith, shows any problem in the status label, and allows OK and Test only when there
 * is none. The Brave key comes from an optional ApiKeyStore given through setKeyStore, and accept
 * closes only after keepKey has saved it. runTest runs testSearchService on its own QThread, and
 * testDone reports the result back on the dialog's thread.
 */
#include "search_service_dialog.h"

#include "gateway/brave_backend.h"
#include "gateway/builtin_gateway.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

// What a line edit keeps free beside its text on each side, beyond its margins (its frame and
// the style's own padding).
constexpr int kLineEditSidePadding = 8;

// These are the values of SearchChoice::backend. The constructor maps them to radio buttons, and
// any other value, empty included, selects Wikipedia.
constexpr const char *kDemo = "demo";
constexpr const char *kWikipedia = "wikipedia";
constexpr const char *kSearxng = "searxng";
constexpr const char *kBrave = "brave";

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

// One test search on its own thread. The dialog may close before the search ends; the thread
// then finishes on its own and frees itself.
struct SearchServiceDialog::TestThread
{
    // The worker lambda and m_running share this object through shared_ptr. The worker writes
    // result, and testDone reads it only after the thread has finished.
    QThread *thread = nullptr;
    gateway::SearchTest result;
};

SearchServiceDialog::SearchServiceDialog(const gateway::SearchChoice &choice, const QString &headingLanguage,
                                         QWidget *parent)
    : QDialog(parent), m_headingLanguage(headingLanguage)
{
    setObjectName(QStringLiteral("SearchServiceDialog"));
    setWindowTitle(QStringLiteral("Search Service"));

    auto *intro = new QLabel(QStringLiteral("Where Research looks for pages:"), this);

    m_demo = new QRadioButton(QStringLiteral("&Demo pages (bundled with Velmora, no network)"), this);
    m_demo->setObjectName(QStringLiteral("demo"));
    m_wikipedia = new QRadioButton(QStringLiteral("&Wikipedia or another MediaWiki"), this);
    m_wikipedia->setObjectName(QStringLiteral("wikipedia"));
    m_searxng = new QRadioButton(QStringLiteral("&SearXNG instance"), this);
    m_searxng->setObjectName(QStringLiteral("searxng"));
    m_brave = new QRadioButton(QStringLiteral("&Brave Search (the whole web, with your own API key)"), this);
    m_brave->setObjectName(QStringLiteral("brave"));
    // The group makes the four radio buttons exclusive and reports their toggles to updateState.
    auto *group = new QButtonGroup(this);
    group->addButton(m_demo);
    group->addButton(m_wikipedia);
    group->addButton(m_searxng);
    group->addButton(m_brave);

    // Both addresses are filled from the choice whatever back end is chosen, so switching back
    // ends keeps what was typed.
    m_wikiApiUrl = new QLineEdit(choice.wikiApiUrl, this);
    m_wikiApiUrl->setObjectName(QStringLiteral("WikiApiUrl"));
    m_wikiApiUrl->setPlaceholderText(QStringLiteral("empty: Wikipedia of the heading language"));
    m_wikiApiUrl->setAccessibleName(QStringLiteral("MediaWiki API address"));
    m_searxngUrl = new QLineEdit(choice.searxngUrl, this);
    m_searxngUrl->setObjectName(QStringLiteral("SearxngUrl"));
    m_searxngUrl->setPlaceholderText(QStringLiteral("for example https://searx.example.org/"));
    m_searxngUrl->setAccessibleName(QStringLiteral("SearXNG address"));

    auto *wikiForm = new QFormLayout;
    wikiForm->setContentsMargins(24, 0, 0, 0);
    auto *wikiLabel = new QLabel(QStringLiteral("&API address:"), this);
    wikiLabel->setBuddy(m_wikiApiUrl);
    wikiForm->addRow(wikiLabel, m_wikiApiUrl);
    auto *searxForm = new QFormLayout;
    searxForm->setContentsMargins(24, 0, 0, 0);
    auto *searxLabel = new QLabel(QStringLiteral("A&ddress:"), this);
    searxLabel->setBuddy(m_searxngUrl);
    searxForm->addRow(searxLabel, m_searxngUrl);

    // The Brave Search API key: hidden unless Show is ticked; kept in the keyring, never in
    // services.ini.
    m_braveApiUrl = choice.braveApiUrl;
    m_braveKey = new QLineEdit(choice.braveKey, this);
    m_braveKey->setObjectName(QStringLiteral("BraveKey"));
    m_braveKey->setEchoMode(QLineEdit::Password);
    m_braveKey->setAccessibleName(QStringLiteral("Brave Search API key"));
    m_braveKey->setPlaceholderText(QStringLiteral("your subscription key"));
    m_showKey = new QCheckBox(QStringLiteral("S&how"), this);
    m_showKey->setObjectName(QStringLiteral("showKey"));
    m_forgetKey = new QPushButton(QStringLiteral("&Forget key"), this);
    m_forgetKey->setObjectName(QStringLiteral("forgetKey"));
    // Without auto-default, Enter in a field triggers the default OK button rather than Forget key
    // or Test.
    m_forgetKey->setAutoDefault(false);
    m_keyNote = new QLabel(this);
    m_keyNote->setObjectName(QStringLiteral("keyNote"));
    m_keyNote->setWordWrap(true);
    m_keepKeyInFile = new QCheckBox(this);
    m_keepKeyInFile->setObjectName(QStringLiteral("keepKeyInFile"));
    // Hidden until updateKeyNote finds a key store without a keyring.
    m_keepKeyInFile->hide();

    auto *braveForm = new QFormLayout;
    braveForm->setContentsMargins(24, 0, 0, 0);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(m_braveKey, 1);
    keyRow->addWidget(m_showKey);
    keyRow->addWidget(m_forgetKey);
    auto *keyLabel = new QLabel(QStringLiteral("API ke&y:"), this);
    keyLabel->setBuddy(m_braveKey);
    braveForm->addRow(keyLabel, keyRow);
    braveForm->addRow(QString(), m_keyNote);
    braveForm->addRow(QString(), m_keepKeyInFile);

    m_test = new QPushButton(QStringLiteral("&Test"), this);
    m_test->setObjectName(QStringLiteral("test"));
    m_test->setAutoDefault(false);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setMinimumWidth(360);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_demo);
    layout->addWidget(m_wikipedia);
    layout->addLayout(wikiForm);
    layout->addWidget(m_searxng);
    layout->addLayout(searxForm);
    layout->addWidget(m_brave);
    layout->addLayout(braveForm);
    layout->addSpacing(8);
    layout->addLayout(testRow);
    // A reason can be long (a host name and a system message): the row has the dialog's whole
    // width and the dialog grows to show all of it.
    layout->addWidget(m_status);
    layout->addWidget(m_buttons);

    // Any value other than demo, searxng or brave, empty included, selects Wikipedia.
    if (choice.backend == QLatin1String(kDemo))
        m_demo->setChecked(true);
    else if (choice.backend == QLatin1String(kSearxng))
        m_searxng->setChecked(true);
    else if (choice.backend == QLatin1String(kBrave))
        m_brave->setChecked(true);
    else
        m_wikipedia->setChecked(true);

    // Keyboard order: the back ends, each followed by its address, then Test, OK and Cancel.
    setTabOrder(m_demo, m_wikipedia);
    setTabOrder(m_wikipedia, m_wikiApiUrl);
    setTabOrder(m_wikiApiUrl, m_searxng);
    setTabOrder(m_searxng, m_searxngUrl);
    setTabOrder(m_searxngUrl, m_brave);
    setTabOrder(m_brave, m_braveKey);
    setTabOrder(m_braveKey, m_showKey);
    setTabOrder(m_showKey, m_forgetKey);
    setTabOrder(m_forgetKey, m_keepKeyInFile);
    setTabOrder(m_keepKeyInFile, m_test);
    setTabOrder(m_test, m_buttons);

    // Every address field is wide enough to show its whole placeholder.
    for (QLineEdit *field : findChildren<QLineEdit *>()) {
        if (field->placeholderText().isEmpty())
            continue;
        const QMargins margins = field->textMargins() + field->contentsMargins();
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(field->placeholderText()) +
                               margins.left() + margins.right() + 2 * kLineEditSidePadding);
    }

    // buttonToggled fires for the button turned off as well as the one turned on, so a switch runs
    // updateState twice with the same result.
    connect(group, &QButtonGroup::buttonToggled, this, [this] { updateState(); });
    connect(m_wikiApiUrl, &QLineEdit::textChanged, this, [this] { updateState(); });
    connect(m_searxngUrl, &QLineEdit::textChanged, this, [this] { updateState(); });
    connect(m_braveKey, &QLineEdit::textChanged, this, [this] { updateState(); });
    connect(m_showKey, &QCheckBox::toggled, this, [this](bool show) {
        m_braveKey->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(m_forgetKey, &QPushButton::clicked, this, &SearchServiceDialog::forgetKey);
    connect(m_keepKeyInFile, &QCheckBox::toggled, this, [this] { updateKeyNote(); });
    connect(m_test, &QPushButton::clicked, this, &SearchServiceDialog::runTest);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateKeyNote();
    updateState();
}

// Cuts every connection from the thread to the dialog, so testDone never runs on a destroyed
// dialog. The thread's own deleteLater connection remains, and the lambda's shared_ptr keeps the
// TestThread alive.
SearchServiceDialog::~SearchServiceDialog()
{
    // A test still under way finishes on its own; its thread frees itself then.
    if (m_running)
        m_running->thread->disconnect(this);
}

// Each text field is trimmed, so surrounding blanks never reach problemWith or the saved settings.
gateway::SearchChoice SearchServiceDialog::choice() const
{
    gateway::SearchChoice out;
    out.backend = QLatin1String(m_demo->isChecked()      ? kDemo
                                : m_searxng->isChecked() ? kSearxng
                                : m_brave->isChecked()   ? kBrave
                                                         : kWikipedia);
    out.searxngUrl = m_searxngUrl->text().trimmed();
    out.wikiApiUrl = m_wikiApiUrl->text().trimmed();
    out.braveApiUrl = m_braveApiUrl;
    out.braveKey = m_braveKey->text().trimmed();
    return out;
}

// The store may be null. A stored key fills the box only when the box is empty, so a key passed in
// with the choice wins.
void SearchServiceDialog::setKeyStore(std::shared_ptr<ApiKeyStore> keys)
{
    m_keys = std::move(keys);
    m_storedKey = m_keys ? m_keys->load() : ApiKeyStore::Loaded();
    if (m_braveKey->text().trimmed().isEmpty() && !m_storedKey.key.isEmpty())
        m_braveKey->setText(m_storedKey.key);
    m_keepKeyInFile->setChecked(m_storedKey.place == ApiKeyStore::Place::File);
    updateKeyNote();
    updateState();
}

// Handles three cases. With no store, the key lasts only for the session. With a keyring, the note
// says whether the key is already in it. With a store but no keyring, the file checkbox is offered
// and the note explains that the file copy is unencrypted.
void SearchServiceDialog::updateKeyNote()
{
    const bool keyring = m_keys && m_storedKey.keyringAvailable;
    const bool fileOffered = m_keys && !keyring;
    m_keepKeyInFile->setVisible(fileOffered);
    QString note;
    if (!m_keys) {
        note = QStringLiteral("The key is used until Velmora closes.");
    } else if (keyring) {
        note = m_storedKey.place == ApiKeyStore::Place::Keyring
                   ? QStringLiteral("The key is kept in the desktop keyring.")
                   : QStringLiteral("OK keeps the key in the desktop keyring.");
    } else {
        QString path = QDir::toNativeSeparators(m_keys->keyFilePath());
        const QString home = QDir::toNativeSeparators(QDir::homePath());
        // The separator test keeps a sibling folder whose name starts with the home folder's name
        // from being shortened. For example, "/home/ab/.cfg/key" under home "/home/ab" becomes
        // "~/.cfg/key".
        if (path.startsWith(home + QDir::separator()))
            path = QStringLiteral("~") + path.mid(home.size());
        m_keepKeyInFile->setText(QStringLiteral("&Keep the key in %1 (readable only by you)").arg(path));
        note = QStringLiteral("No desktop keyring is available") +
               (m_storedKey.keyringProblem.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_storedKey.keyringProblem)) +
               QStringLiteral(". ");
        note += m_keepKeyInFile->isChecked()
                    ? QStringLiteral("The key is then stored unencrypted in a file that only you can read.")
                    : QStringLiteral("The key is used until Velmora closes, unless you keep it in a file: "
                                     "it is then stored unencrypted.");
    }
    m_keyNote->setText(note);
}

QString SearchServiceDialog::keyNote() const
{
    return m_keyNote->text();
}

void SearchServiceDialog::forgetKey()
{
    QString error;
    // If the store fails to forget the key, the dialog keeps the box and its cached state
    // unchanged. With no store, the key is simply cleared here.
    if (m_keys && !m_keys->forget(&error)) {
        m_status->setText(QStringLiteral("The key could not be forgotten: %1").arg(error));
        return;
    }
    m_keyForgotten = true;
    m_storedKey.key.clear();
    m_storedKey.place = ApiKeyStore::Place::None;
    m_braveKey->clear();
    m_keepKeyInFile->setChecked(false);
    updateKeyNote();
    updateState();
    m_status->setText(QStringLiteral("The key was forgotten."));
}

// Returns true when there is nothing to save: no store, an empty key or a key that apiKeyProblem
// rejects. It also returns true when the key and its place are unchanged, unless a keyring exists
// but does not hold the key, in which case the key is saved again.
bool SearchServiceDialog::keepKey()
{
    const QString key = m_braveKey->text().trimmed();
    if (!m_keys || key.isEmpty() || !gateway::apiKeyProblem(key).isEmpty())
        return true;
    const bool toFile = !m_keepKeyInFile->isHidden() && m_keepKeyInFile->isChecked();
    const bool inFile = m_storedKey.place == ApiKeyStore::Place::File;
    const bool keyringWithoutIt = m_storedKey.keyringAvailable && m_storedKey.place != ApiKeyStore::Place::Keyring;
    if (key == m_storedKey.key && toFile == inFile && !keyringWithoutIt)
        return true;
    QString error;
    // The writer took back the choice of the file: the unencrypted copy goes.
    if (inFile && !toFile && !m_storedKey.keyringAvailable && !m_keys->forget(&error)) {
        m_status->setText(QStringLiteral("The key could not be removed from its file: %1").arg(error));
        return false;
    }
    const ApiKeyStore::Saved saved = m_keys->save(key, toFile);
    if (!saved.ok) {
        m_status->setText(QStringLiteral("The key could not be kept: %1").arg(saved.error));
        return false;
    }
    // The cache now matches the store, so a second accept with the same key does not save again.
    m_storedKey.key = key;
    m_storedKey.place = saved.place;
    return true;
}

void SearchServiceDialog::accept()
{
    // A failed save leaves the dialog open, with keepKey's reason in the status label.
    if (!keepKey())
        return;
    QDialog::accept();
}

void SearchServiceDialog::setTestQuery(const QString &query)
{
    const QString trimmed = query.trimmed();
    // An empty or blank query falls back to "green tea".
    m_testQuery = trimmed.isEmpty() ? QStringLiteral("green tea") : trimmed;
}

// Returns the first problem found for the chosen back end, or an empty string when the choice is
// usable. For example, SearXNG with an empty address gives "Enter the address…" before the address
// form is checked. The Wikipedia address may be empty.
QString SearchServiceDialog::problemWith(const gateway::SearchChoice &choice)
{
    if (choice.backend == QLatin1String(kSearxng)) {
        if (choice.searxngUrl.isEmpty())
            return QStringLiteral("Enter the address of the SearXNG instance.");
        if (!isWebAddress(choice.searxngUrl))
            return QStringLiteral("The SearXNG address must be an http or https address.");
    }
    if (choice.backend == QLatin1String(kWikipedia) && !choice.wikiApiUrl.isEmpty() &&
        !isWebAddress(choice.wikiApiUrl))
        return QStringLiteral("The API address must be an http or https address, or empty.");
    if (choice.backend == QLatin1String(kBrave)) {
        if (!choice.braveApiUrl.isEmpty() && !isWebAddress(choice.braveApiUrl))
            return QStringLiteral("BraveApiUrl in services.ini must be an http or https address, or empty.");
        if (choice.braveKey.isEmpty())
            return QStringLiteral("Enter the key of your Brave Search API subscription.");
        if (!gateway::apiKeyProblem(choice.braveKey).isEmpty())
            return QStringLiteral("The API key cannot hold blanks or characters other than printable ASCII.");
    }
    return QString();
}

// With count 0 and no failure, the service answered but found nothing, and the query is quoted. A
// failure text takes precedence over that message.
QString SearchServiceDialog::testSummary(int count, const QString &failure, const QString &query)
{
    if (count == 1)
        return QStringLiteral("1 address came back for \"%1\".").arg(query);
    if (count > 1)
        return QStringLiteral("%1 addresses came back for \"%2\".").arg(count).arg(query);
    if (!failure.isEmpty())
        return QStringLiteral("No addresses came back: %1").arg(failure);
    return QStringLiteral("No addresses came back: the service found nothing for \"%1\".").arg(query);
}

void SearchServiceDialog::updateState()
{
    m_wikiApiUrl->setEnabled(m_wikipedia->isChecked());
    m_searxngUrl->setEnabled(m_searxng->isChecked());
    m_braveKey->setEnabled(m_brave->isChecked());
    m_showKey->setEnabled(m_brave->isChecked());
    // Forget key stays enabled whatever back end is chosen, as long as there is a key in the box
    // or in the store.
    m_forgetKey->setEnabled(!m_braveKey->text().isEmpty() || !m_storedKey.key.isEmpty());
    const QString problem = problemWith(choice());
    const bool usable = problem.isEmpty();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(usable);
    m_test->setEnabled(usable && !isTesting());
    // During a test the status keeps its "Searching…" text; testDone writes the result afterwards.
    if (!isTesting())
        m_status->setText(problem);
}

bool SearchServiceDialog::isTesting() const
{
    return m_running != nullptr;
}

QString SearchServiceDialog::statusText() const
{
    return m_status->text();
}

// The choice, language and query are copied into the lambda, so the worker thread never touches
// the dialog or its widgets.
void SearchServiceDialog::runTest()
{
    if (isTesting() || !problemWith(choice()).isEmpty())
        return;
    auto test = std::make_shared<TestThread>();
    const gateway::SearchChoice chosen = choice();
    const QString language = m_headingLanguage;
    const QString query = m_testQuery;
    // The thread holds the result for as long as it runs, whether or not the dialog is still there.
    test->thread = QThread::create([test, chosen, language, query] {
        test->result = gateway::testSearchService(chosen, language, query);
    });
    // The thread deletes itself after finishing, whether or not the dialog still exists. The
    // finished signal reaches testDone through a queued connection, so testDone runs on the
    // dialog's thread.
    connect(test->thread, &QThread::finished, test->thread, &QObject::deleteLater);
    connect(test->thread, &QThread::finished, this, &SearchServiceDialog::testDone);
    // m_running is set before the thread starts, so isTesting is already true while the thread
    // runs.
    m_running = test;
    m_test->setEnabled(false);
    m_status->setText(QStringLiteral("Searching for \"%1\"...").arg(query));
    setCursor(Qt::BusyCursor);
    test->thread->start();
}

void SearchServiceDialog::testDone()
{
    // Taking m_running first makes isTesting false, so updateState re-enables Test and no longer
    // protects the status text.
    const std::shared_ptr<TestThread> test = std::move(m_running);
    m_running.reset();
    unsetCursor();
    // The message is built before updateState overwrites the status with the (empty) problem text.
    // It is then written over that text.
    const QString message = testSummary(test->result.count, test->result.failure, m_testQuery);
    updateState();
    m_status->setText(message);
    fitToStatus();
    emit testFinished(message);
}

// Grows the dialog's height to fit a long, word-wrapped status at its current width. It never
// shrinks the dialog.
void SearchServiceDialog::fitToStatus()
{
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

} // namespace velmora
