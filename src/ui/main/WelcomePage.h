#pragma once
// The welcome page browser "WebBrowser1". The page is built in: its address has the path "/" and
// the query "?S=Qorvane" on a host of its own, answered without any network.
#include <QTextBrowser>
#include <QUrl>

class WelcomeBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit WelcomeBrowser(QWidget* parent = nullptr);

    [[nodiscard]] static QUrl WelcomeUrl();
    // Starts loading the page; returns at once, the page arrives from the event loop.
    void navigate(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
