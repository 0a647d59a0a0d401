// A window for the Wayland tests: a plain colour with a given app id and title, driven by
// commands on stdin ("title <text>", "quit"). Prints "ready" once it is shown.

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

class PlainWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(0x3b, 0x82, 0xc4));
        if (!m_ready && isExposed()) {
            m_ready = true;
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }

private:
    bool m_ready = false;
};

QString argument(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    const QString appId = argument(argc, argv, "--app-id");
    const QString title = argument(argc, argv, "--title");
    // X11 takes the instance half of WM_CLASS from here and the class half from the
    // application name; Wayland takes the app id from the desktop file name.
    if (!appId.isEmpty())
        qputenv("RESOURCE_NAME", appId.toLocal8Bit());
    QGuiApplication app(argc, argv);
    if (!appId.isEmpty()) {
        QGuiApplication::setApplicationName(appId);
        QGuiApplication::setDesktopFileName(appId);
    }

    PlainWindow window;
    window.setTitle(title);
    window.resize(320, 240);
    window.show();

    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The test has gone.
            commands.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line == QLatin1String("quit"))
                app.quit();
            else if (line.startsWith(QLatin1String("title ")))
                window.setTitle(line.mid(6));
        }
    });
    return app.exec();
}
