#pragma once

#include "workspace/publishing.h"

#include <QObject>
#include <QTimer>

namespace velmora {

// The system clipboard for the publishing commands.
class QtClipboard : public Clipboard
{
public:
    void setText(const QString &text) override;
};

// Opens a web address in the default browser; only http and https addresses are handed on.
bool openWebAddress(const QString &address);

// Whether an address is a demo page's file:// address (see gateway::isDemoPageAddress).
bool isDemoPage(const QString &address);
// Opens a demo page's address in the default browser; false, opening nothing, for any other
// address, and when no browser could be started.
bool openDemoPage(const QString &address);

// Shows that another program is starting: a busy pointer over this program from start() until
// the program's window takes the focus from this one, or for at most the given time.
class LaunchFeedback : public QObject
{
    Q_OBJECT
public:
    explicit LaunchFeedback(QObject *parent = nullptr);
    ~LaunchFeedback() override;

    void start(int maxMs = 5000);
    void finish();
    bool isBusy() const { return m_busy; }

private:
    QTimer m_timeout;
    bool m_busy = false;
};

} // namespace velmora
