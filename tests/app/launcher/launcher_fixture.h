#pragma once

// The launcher view on a real application model: workspaces.json in a temporary folder, steps
// that leave a marker file when they run, and the view loaded offscreen at the size it asks for.

#include "app/launcher/EngineModel.h"
#include "app/launcher/LauncherController.h"
#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "support/views/ViewShot.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tovik::test {

class LauncherFixture final {
public:
    // A test that drives the model's timers itself hands them in through the services.
    explicit LauncherFixture(AppModelServices services = {}) {
        UserDefaults::open()->clear();
        model = modelIn(m_folder.path(), std::move(services));
        EngineModel::set(shot.engine(), model.get());
    }
    ~LauncherFixture() { LauncherController::setEnvironment({}); }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    // A closed workspace whose one step leaves the file `marker` in the fixture's folder.
    Workspace workspace(const QString& name, const QString& marker = {}) const {
        Workspace w = workspaceNamed(name);
        if (!marker.isEmpty()) {
            Step step;
            step.id = QUuid::createUuid();
            step.kind = kind::RunCommand{QStringLiteral("touch '") + path(marker) + QStringLiteral("'"),
                                         std::nullopt};
            w.steps.append(step);
        }
        return w;
    }

    // A workspace whose step works in `folder` (created), so the workspace has that folder.
    Workspace workspaceIn(const QString& name, const QString& folder) const {
        QDir().mkpath(path(folder));
        Workspace w = workspaceNamed(name);
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind::RunCommand{QStringLiteral("true"), FileUrl::fromLocalPath(path(folder), true)};
        w.steps.append(step);
        return w;
    }

    void markOpen(const QList<Workspace>& workspaces) {
        QHash<QUuid, QStringList> open;
        for (const Workspace& w : workspaces)
            open.insert(w.id, {QStringLiteral("window")});
        model->setOpenStatus(open);
    }

    // Loads the launcher view; false with the reason logged.
    bool load() {
        view = shot.load("import QtQuick\nimport Tovik\nLauncherView {}\n");
        if (!view) {
            qWarning("%s", qPrintable(shot.errors()));
            return false;
        }
        controller = view->property("controller").value<LauncherController*>();
        fit();
        return controller != nullptr;
    }

    // The window follows the size the view asks for, as the panel does.
    void fit() {
        const QSize size(qCeil(view->implicitWidth()), qCeil(view->implicitHeight()));
        if (shot.window()->size() != size)
            shot.window()->resize(size);
        view->setSize(size);
        QCoreApplication::processEvents();
    }

    QImage grab() {
        fit();
        return shot.grab();
    }

    QQuickItem* item(const QString& name) const { return shot.item(name); }
    // Also in popups: on the window's overlay beside the view, or in a menu's window of its own.
    QQuickItem* anywhere(const QString& name) const {
        if (QQuickItem* found = shot.item(shot.window()->contentItem(), name))
            return found;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            if (quick && quick != shot.window() && quick->isVisible()) {
                if (QQuickItem* found = shot.item(quick->contentItem(), name))
                    return found;
            }
        }
        return nullptr;
    }
    QQuickItem* focused() const { return shot.window()->activeFocusItem(); }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(shot.window(), key, modifiers);
        fit();
    }

    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(shot.window(), c.toLatin1());
        fit();
    }

    bool markerWritten(const QString& marker, int timeoutMs = 10000) const {
        return QTest::qWaitFor([&] { return QFile::exists(path(marker)); }, timeoutMs);
    }

    std::unique_ptr<AppModel> model;
    ViewShot shot;
    QQuickItem* view = nullptr;
    LauncherController* controller = nullptr;

private:
    QTemporaryDir m_folder;
};

} // namespace tovik::test
