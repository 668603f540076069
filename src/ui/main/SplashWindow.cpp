/*
 * A frameless splash window sized to the built-in picture, or 433 by 329 when that fails to load.
 * It is centred on the primary screen and painted with the picture at its corner.
 */
#include "main/SplashWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_picture(QStringLiteral(":/images/splash.jpg"))
{
    setObjectName(QStringLiteral("LogoWindowFRM"));
    setFixedSize(m_picture.isNull() ? QSize(433, 329) : m_picture.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
