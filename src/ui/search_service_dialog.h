#pragma once

#include "gateway/search_choice.h"

#include <QDialog>

#include <memory>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

// "Search Service": where Research looks for pages. Offers the three back ends with their
// addresses and a Test button that runs one search with the choice as it stands. The caller
// saves and applies choice() after the dialog is accepted; Cancel changes nothing.
class SearchServiceDialog : public QDialog
{
    Q_OBJECT
public:
    // `headingLanguage` (an English language name) picks the Wikipedia edition for Test when no
    // API address is given.
    SearchServiceDialog(const gateway::SearchChoice &choice, const QString &headingLanguage,
                        QWidget *parent = nullptr);
    ~SearchServiceDialog() override;

    // The choice as the fields stand: addresses trimmed.
    gateway::SearchChoice choice() const;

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
    void testDone();
    void fitToStatus();

    QString m_headingLanguage;
    QString m_testQuery = QStringLiteral("green tea");
    QRadioButton *m_demo = nullptr;
    QRadioButton *m_wikipedia = nullptr;
    QRadioButton *m_searxng = nullptr;
    QLineEdit *m_wikiApiUrl = nullptr;
    QLineEdit *m_searxngUrl = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_status = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    std::shared_ptr<TestThread> m_running;
};

} // namespace velmora
