#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QString>

#include <memory>

// The screenshot harness of the views' tests: QML with fixture data rendered offscreen in a window
// of its own size, grabbed, saved as a PNG under the build folder, and checked for what can be
// checked without pixel-exact references.
namespace tovik::test {

class ViewShot final {
public:
    ViewShot();
    ~ViewShot();
    ViewShot(const ViewShot&) = delete;
    ViewShot& operator=(const ViewShot&) = delete;

    // Creates the QML text as the window's only content and shows the window at the item's size;
    // the item, or nullptr with errors() saying why. The text imports what it uses ("import Tovik").
    QQuickItem* load(const QByteArray& qml);
    QString errors() const { return m_errors; }

    QQmlEngine& engine() { return m_engine; }
    QQuickWindow* window() const { return m_window.get(); }
    QQuickItem* root() const { return m_root; }
    // The item with that objectName under the root; nullptr when there is none.
    QQuickItem* item(const QString& objectName) const;
    QQuickItem* item(QQuickItem* within, const QString& objectName) const;

    // Lays out and renders the window as it is now.
    QImage grab();
    // Saves the image as <build>/tests/screenshots/<name>.png and returns the path; empty on failure.
    static QString save(const QImage& image, const QString& name);
    static QString screenshotFolder();

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_root = nullptr;
    QString m_errors;
};

// An item's rectangle in the window's pixels.
QRect windowRect(const QQuickItem* item);
// The window's centre point of an item, for pointer events.
QPoint windowCentre(const QQuickItem* item);
// True when every pixel has one colour: nothing was drawn.
bool isBlank(const QImage& image);
// Pixels in the rectangle within the tolerance (per channel) of the colour, alpha ignored.
int countNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 10);
bool containsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 10);
// The colour a translucent colour gives over an opaque background.
QColor over(const QColor& top, const QColor& background);

} // namespace tovik::test
