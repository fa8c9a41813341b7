/*
 * Keeps one application model per QML engine on that engine's EngineModel singleton. set() stores
 * the model on the singleton and signals the change, and of() finds the engine that created an
 * object and reads the model back, giving null at any missing step. in() looks the singleton up by
 * its registered type, and imports the module once if the type is not yet registered.
 */
#include "app/launcher/EngineModel.h"

#include "app/model/AppModel.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace tovik {

void EngineModel::set(QQmlEngine& engine, AppModel* model) {
    EngineModel* holder = in(engine);
    if (!holder) {
        qWarning("The views' module is missing: the views have no model to show.");
        return;
    }
    // Setting the same model again emits nothing.
    if (holder->m_model == model)
        return;
    holder->m_model = model;
    Q_EMIT holder->modelChanged();
}

AppModel* EngineModel::of(const QObject* object) {
    QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    EngineModel* holder = engine ? in(*engine) : nullptr;
    return holder ? holder->model() : nullptr;
}

AppModel* EngineModel::model() const {
    return m_model;
}

QObject* EngineModel::modelObject() const {
    return m_model;
}

EngineModel* EngineModel::in(QQmlEngine& engine) {
    int typeId = qmlTypeId("Tovik", 1, 0, "EngineModel");
    if (typeId < 0) {
        // The module's types are registered when an engine first imports it, which may not have
        // happened yet when the model is handed over.
        QQmlComponent import(&engine);
        import.setData("import QtQml\nimport Tovik\nQtObject {}\n",
                       QUrl(QStringLiteral("qrc:/tovik/EngineModel.qml")));
        // The object is only there to force the import and is deleted at once.
        delete import.create();
        typeId = qmlTypeId("Tovik", 1, 0, "EngineModel");
    }
    return typeId < 0 ? nullptr : engine.singletonInstance<EngineModel*>(typeId);
}

} // namespace tovik
