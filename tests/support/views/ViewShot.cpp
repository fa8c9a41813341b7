/*
 * Provides a harness that turns QML text into a live item in its own offscreen window and lets
 * tests grab the window and inspect its pixels. load() builds the item with the engine, sizes the
 * window to it and waits until the window is exposed, so grab() has a rendered frame to capture.
 * item() finds named parts for pointer events and regions, and windowRect() maps them into the
 * window's coordinates. The free functions then count or compare colours in those regions.
 */
#include "support/views/ViewShot.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "app/launcher/ViewEngine.h"
#include "app/launcher/WorkspaceColor.h"

// The views' QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(TovikPlugin)

namespace tovik::test {

ViewShot::ViewShot() : m_window(std::make_unique<QQuickWindow>()) {
    // Qt 6.4 puts a module's qmldir under qrc:/<URI>/ and does not look there by itself.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    // As the application's engine is.
    ViewEngine::prepare(m_engine);
    // Whatever the QML leaves uncovered shows the panel's own background, as in the application.
    m_window->setColor(Palette::panelBackground());
}

ViewShot::~ViewShot() {
    // component.create() gave the root no QObject parent, and setParentItem only sets its visual
    // parent, so the harness deletes it itself before the window goes.
    delete m_root;
}

QQuickItem* ViewShot::load(const QByteArray& qml) {
    QQmlComponent component(&m_engine);
    // The URL is the base for resolving relative references and names the fixture in error
    // messages.
    component.setData(qml, QUrl(QStringLiteral("qrc:/tovik-test/Fixture.qml")));
    QObject* created = component.create();
    if (!created) {
        m_errors = component.errorString();
        return nullptr;
    }
    m_root = qobject_cast<QQuickItem*>(created);
    if (!m_root) {
        m_errors = QStringLiteral("the fixture is not an Item");
        delete created;
        return nullptr;
    }
    m_root->setParentItem(m_window->contentItem());
    // An explicit size wins and the implicit size is the fallback, rounded up with a floor of 1: a
    // width of 0 with an implicitWidth of 120.4 gives 121.
    const int width = qMax(1, qCeil(m_root->width() > 0 ? m_root->width() : m_root->implicitWidth()));
    const int height = qMax(1, qCeil(m_root->height() > 0 ? m_root->height() : m_root->implicitHeight()));
    m_window->resize(width, height);
    m_window->show();
    // Without exposure the scene graph may not have rendered, and grab() would capture nothing
    // useful.
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        m_errors = QStringLiteral("the window was never exposed");
        return nullptr;
    }
    return m_root;
}

QQuickItem* ViewShot::item(const QString& objectName) const {
    return item(m_root, objectName);
}

QQuickItem* ViewShot::item(QQuickItem* within, const QString& objectName) const {
    // Visual children, not QObject children: a Repeater's delegates belong to the Repeater's
    // context but sit under the positioner.
    if (!within)
        return nullptr;
    // The search is depth first and checks the item itself before its children, so the first match
    // in that order wins.
    if (within->objectName() == objectName)
        return within;
    const QList<QQuickItem*> children = within->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = item(child, objectName))
            return found;
    return nullptr;
}

QImage ViewShot::grab() {
    // The conversion gives every grab one pixel format, whatever format the platform returns.
    return m_window->grabWindow().convertToFormat(QImage::Format_ARGB32);
}

QString ViewShot::screenshotFolder() {
    // TOVIK_TEST_BIN_DIR is joined as a string literal at compile time, and cleanPath removes the
    // "..".
    return QDir::cleanPath(QStringLiteral(TOVIK_TEST_BIN_DIR "/../screenshots"));
}

QString ViewShot::save(const QImage& image, const QString& name) {
    const QString folder = screenshotFolder();
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

QRect windowRect(const QQuickItem* item) {
    // Scene coordinates include every ancestor's position and transform, and toAlignedRect rounds
    // outward to whole pixels.
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return scene.toAlignedRect();
}

QPoint windowCentre(const QQuickItem* item) {
    return windowRect(item).center();
}

bool isBlank(const QImage& image) {
    if (image.isNull())
        return true;
    // Pixels are compared exactly, alpha included, against the top-left one.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

int countNear(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
    int count = 0;
    // Clipping keeps reads inside the image, and an area wholly outside it counts 0; QRect's right
    // and bottom are inclusive, hence <=.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // With a tolerance of 10, (110,95,90) matches (100,100,100), but (111,100,100) does
            // not.
            if (qAbs(pixel.red() - color.red()) <= tolerance &&
                qAbs(pixel.green() - color.green()) <= tolerance &&
                qAbs(pixel.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

bool containsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
    return countNear(image, area, color, tolerance) > 0;
}

QColor over(const QColor& top, const QColor& background) {
    // The result is opaque: red at alpha 0.25 over white gives (1, 0.75, 0.75).
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + background.redF() * (1 - a)),
                            float(top.greenF() * a + background.greenF() * (1 - a)),
                            float(top.blueF() * a + background.blueF() * (1 - a)));
}

} // namespace tovik::test
