#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace tovik {

class AppModel;

// The application model the views of one QML engine show. Whoever makes the engine hands it its
// model before loading a view; every controller the views make takes the model of the engine
// that made it. Each engine has its own, so two engines (a test's, the application's) never see
// each other's model.
class EngineModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* model READ modelObject NOTIFY modelChanged)

public:
    explicit EngineModel(QObject* parent = nullptr) : QObject(parent) {}

    static void set(QQmlEngine& engine, AppModel* model);
    // The model of the engine that made `object`; none outside an engine or before set().
    static AppModel* of(const QObject* object);

    AppModel* model() const;
    QObject* modelObject() const;

Q_SIGNALS:
    void modelChanged();

private:
    static EngineModel* in(QQmlEngine& engine);

    QPointer<AppModel> m_model;
};

} // namespace tovik
