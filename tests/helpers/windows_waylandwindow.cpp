// A tiny Wayland client for the window tests, run with Qt's wayland platform: one top-level
// window per --title, carrying the application id given by --app-id. Prints "ready <title>" once
// a window is shown and "close-requested <title>" when the compositor asks it to close; it then
// goes away, unless --refuse-close keeps it open. The program ends with its last window.

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class TestWindow final : public QRasterWindow {
public:
    TestWindow(const QString& title, bool refuseClose) : m_refuseClose(refuseClose) { setTitle(title); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), Qt::white);
    }
    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !m_announced) {
            m_announced = true;
            std::printf("ready %s\n", qPrintable(title()));
            std::fflush(stdout);
        }
    }
    void closeEvent(QCloseEvent* event) override {
        std::printf("close-requested %s\n", qPrintable(title()));
        std::fflush(stdout);
        if (m_refuseClose)
            event->ignore();
    }

private:
    bool m_refuseClose;
    bool m_announced = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QStringList titles;
    QString applicationId = QStringLiteral("org.tovik.TestWindow");
    bool refuseClose = false;
    const QStringList arguments = QGuiApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--title") && hasValue) {
            titles.append(arguments.at(++i));
        } else if (argument == QLatin1String("--app-id") && hasValue) {
            applicationId = arguments.at(++i);
        } else if (argument == QLatin1String("--refuse-close")) {
            refuseClose = true;
        } else {
            std::fprintf(stderr, "windows_waylandwindow: bad argument %s\n", qPrintable(argument));
            return 2;
        }
    }
    if (titles.isEmpty())
        titles.append(QStringLiteral("wayland test window"));
    // Qt gives every toplevel the desktop file name as its Wayland application id.
    QGuiApplication::setDesktopFileName(applicationId);
    QGuiApplication::setQuitOnLastWindowClosed(true);

    std::vector<std::unique_ptr<TestWindow>> windows;
    for (const QString& title : std::as_const(titles)) {
        windows.push_back(std::make_unique<TestWindow>(title, refuseClose));
        windows.back()->resize(300, 200);
        windows.back()->show();
    }
    return QGuiApplication::exec();
}
