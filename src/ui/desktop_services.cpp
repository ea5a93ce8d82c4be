#include "desktop_services.h"

#include "gateway/demo_backend.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace velmora {

void QtClipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
}

bool openWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}

bool openDemoPage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!gateway::isDemoPageAddress(url))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace velmora
