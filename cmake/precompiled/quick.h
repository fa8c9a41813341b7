// What the views' sources include besides the core set: Qt Gui, QML and Qt Quick.
#include "core.h"

#include <QAbstractListModel>
#include <QColor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
