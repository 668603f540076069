/*
 * A text browser that follows no links itself and serves the welcome page from the program's
 * resources. navigate sets the source later from the event loop. loadResource answers HTML
 * requests for the welcome host with the built-in page.
 */
#include "main/WelcomePage.h"

#include <QFile>
#include <QTimer>

WelcomeBrowser::WelcomeBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
}

QUrl WelcomeBrowser::WelcomeUrl()
{
    return QUrl(QStringLiteral("http://welcome.kestrine.invalid/?S=Qorvane"));
}

void WelcomeBrowser::navigate(const QUrl& url)
{
    QTimer::singleShot(0, this, [this, url] { setSource(url, QTextDocument::HtmlResource); });
}

QVariant WelcomeBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl welcome = WelcomeUrl();
    if (type == QTextDocument::HtmlResource && name.host() == welcome.host()) {
        QFile page(QStringLiteral(":/welcome/index.html"));
        // If the built-in page cannot be opened, the request goes on to QTextBrowser's own
        // loading.
        if (page.open(QIODevice::ReadOnly))
            return QString::fromUtf8(page.readAll());
    }
    return QTextBrowser::loadResource(type, name);
}
