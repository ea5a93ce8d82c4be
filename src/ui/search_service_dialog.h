#pragma once

#include "gateway/search_choice.h"
#include "shell/api_key_store.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

// "Search Service": where Research looks for pages. Offers the back ends with their addresses
// (Brave Search with the writer's API key) and a Test button that runs one search with the
// choice as it stands. The caller saves and applies choice() after the dialog is accepted;
// Cancel changes nothing, except that "Forget key" takes effect at once.
//
// The API key: with a key store (setKeyStore), OK keeps a new key in the desktop keyring, or,
// where there is none, in the key file only when the writer ticks that choice; the dialog says
// which. Without one, the key lives as long as the program.
class SearchServiceDialog : public QDialog
{
    Q_OBJECT
public:
    // `headingLanguage` (an English language name) picks the Wikipedia edition for Test when no
    // API address is given.
    SearchServiceDialog(const gateway::SearchChoice &choice, const QString &headingLanguage,
                        QWidget *parent = nullptr);
    ~SearchServiceDialog() override;

    // The choice as the fields stand: addresses and key trimmed.
    gateway::SearchChoice choice() const;

    // Where API keys are kept. Reads the key from it (when the choice brought none) and says
    // where it is kept or that no keyring is available.
    void setKeyStore(std::shared_ptr<ApiKeyStore> keys);
    // "Forget key" was pressed: the stored key is gone, whether or not the dialog is accepted.
    bool keyForgotten() const { return m_keyForgotten; }
    // Removes the key from the key store and the field.
    void forgetKey();
    QString keyNote() const;

    void accept() override;

    // The words Test searches for.
    void setTestQuery(const QString &query);
    QString testQuery() const { return m_testQuery; }

    // Runs one search off the user-interface thread; the answer shows in the status line and
    // comes with testFinished(). Does nothing while a test runs.
    void runTest();
    bool isTesting() const;
    QString statusText() const;

    // Why the choice cannot be used as it stands (an empty SearXNG address, an address that is
    // not http or https), empty when it can.
    static QString problemWith(const gateway::SearchChoice &choice);
    // The status line after a test of `query`.
    static QString testSummary(int count, const QString &failure, const QString &query);

signals:
    void testFinished(const QString &message);

private:
    struct TestThread;

    void updateState();
    void updateKeyNote();
    // Keeps the key as the writer asked; false (and the reason in the status line) when it failed.
    bool keepKey();
    void testDone();
    void fitToStatus();

    QString m_headingLanguage;
    QString m_testQuery = QStringLiteral("green tea");
    QRadioButton *m_demo = nullptr;
    QRadioButton *m_wikipedia = nullptr;
    QRadioButton *m_searxng = nullptr;
    QLineEdit *m_wikiApiUrl = nullptr;
    QLineEdit *m_searxngUrl = nullptr;
    QRadioButton *m_brave = nullptr;
    QLineEdit *m_braveKey = nullptr;
    QCheckBox *m_showKey = nullptr;
    QPushButton *m_forgetKey = nullptr;
    QLabel *m_keyNote = nullptr;
    QCheckBox *m_keepKeyInFile = nullptr;
    QString m_braveApiUrl; // from services.ini; not edited here
    std::shared_ptr<ApiKeyStore> m_keys;
    ApiKeyStore::Loaded m_storedKey;
    bool m_keyForgotten = false;
    QPushButton *m_test = nullptr;
    QLabel *m_status = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    std::shared_ptr<TestThread> m_running;
};

} // namespace velmora
