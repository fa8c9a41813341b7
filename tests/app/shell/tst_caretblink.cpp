// The caret of a text field blinks only for a while after the person did something: a field
// that keeps the focus in a window nobody uses keeps no timer.

#include "app/shell/CaretBlink.h"

#include <QAbstractEventDispatcher>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

using namespace tovik;
using namespace std::chrono_literals;

namespace {

bool hasTimer(QObject* object) {
    return !QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty();
}

} // namespace

class CaretBlinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Nobody has done anything yet; a key, a click or the focus coming back each start the
    // caret blinking again, and it stops by itself.
    void blinksOnlyForAWhile_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("a key") << QStringLiteral("key");
        QTest::newRow("a click") << QStringLiteral("click");
    }
    void blinksOnlyForAWhile() {
        QFETCH(QString, action);
        // A platform whose caret blinks once a second.
        QGuiApplication::styleHints()->setCursorFlashTime(1000);
        const int platformFlashTime = 1000;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextInput { width: 200; height: 30; focus: true; text: \"web\" }",
                          QUrl());
        std::unique_ptr<QObject> created(component.create());
        auto* field = qobject_cast<QQuickItem*>(created.get());
        QVERIFY2(field, qPrintable(component.errorString()));
        QQuickWindow window;
        field->setParentItem(window.contentItem());
        {
            const CaretBlink caret(300ms);
            window.resize(200, 30);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            field->forceActiveFocus();
            // Whatever the focus did when the window came, once its time is up nothing blinks.
            QTRY_VERIFY(!caret.isBlinking());
            QTRY_VERIFY(!hasTimer(field));

            if (action == QLatin1String("key"))
                QTest::keyClick(&window, Qt::Key_End);
            else
                QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 15));
            QVERIFY(caret.isBlinking());
            QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), platformFlashTime);
            QTRY_VERIFY(hasTimer(field));
            QTRY_VERIFY(!caret.isBlinking());
            QTRY_VERIFY(!hasTimer(field));
        }
        // Gone, it leaves the platform's blinking as it found it.
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), platformFlashTime);
    }
};

QTEST_MAIN(CaretBlinkTest)
#include "tst_caretblink.moc"
