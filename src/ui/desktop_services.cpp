/*
 * Thin wrappers over Qt's desktop services: the clipboard for publishing, and opening http/https
 * and demo-page addresses in the browser. LaunchFeedback shows a busy pointer while another
 * program starts. It pairs the one override cursor it sets with a single restore, made on its
 * timeout, when this application stops being active, or on destruction.
 */
#include "desktop_services.h"

#include "gateway/demo_backend.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace velmora {

void QtClipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // Clearing first means empty text leaves the clipboard empty instead of keeping the earlier
    // contents.
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
}

bool openWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // Any other scheme, file included, is refused before the desktop handler sees it. So is an
    // address with no scheme, whose scheme is empty.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}

bool isDemoPage(const QString &address)
{
    return gateway::isDemoPageAddress(QUrl(address, QUrl::StrictMode));
}

bool openDemoPage(const QString &address)
{
    return isDemoPage(address) && QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

LaunchFeedback::LaunchFeedback(QObject *parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &LaunchFeedback::finish);
    // The started program's window has appeared once it takes the focus from this program.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            finish();
    });
}

LaunchFeedback::~LaunchFeedback()
{
    finish();
}

void LaunchFeedback::start(int maxMs)
{
    // The flag keeps a single override on Qt's cursor stack however often start is called; a
    // repeated start only restarts the timer.
    if (!m_busy) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_busy = true;
    }
    m_timeout.start(maxMs);
}

void LaunchFeedback::finish()
{
    m_timeout.stop();
    if (!m_busy)
        return;
    m_busy = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace velmora
