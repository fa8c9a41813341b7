#pragma once

// The scene the detection and refresh benchmarks measure: 10 test applications with two windows
// each, 20 workspaces of 6 steps that use them, and a few listeners in workspace folders.

#include "core/engine/closer_desktop.h"
#include "helpers/ports_listener_client.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace tovik::test {

class BenchScene final {
public:
    // listenerArguments: what every listener is started with.
    explicit BenchScene(const QStringList& listenerArguments) {
        QStringList programs;
        for (int i = 0; i < 10; ++i)
            programs.append(desktop.addWindowApplication(QStringLiteral("bench.app%1").arg(i),
                                                         QStringLiteral("Bench App %1").arg(i)));

        // Each workspace opens its folder and a sub-folder in two applications, the folder in the
        // file manager, runs a command there, waits for a port and opens a third application alone.
        for (int w = 0; w < 20; ++w) {
            const QString name = QStringLiteral("project%1").arg(w);
            const FileUrl folder = desktop.folder(name);
            const FileUrl docs = desktop.folder(name + QStringLiteral("/docs"));
            workspaces.append(makeWorkspace(
                name, {
                          openApp(QStringLiteral("bench.app%1").arg(w % 10), folder),
                          openApp(QStringLiteral("bench.app%1").arg((w + 3) % 10), docs),
                          makeStep(kind::OpenPath{folder}),
                          makeStep(kind::RunCommand{QStringLiteral("make"), folder}),
                          makeStep(kind::WaitFor{Condition{Condition::Port{qint64(20000 + w)}}, 60}),
                          openApp(QStringLiteral("bench.app%1").arg((w + 7) % 10)),
                      }));
        }

        // Ten instances, two windows each: the first named after a workspace that uses the
        // application, the second after nothing.
        for (int i = 0; i < 10; ++i) {
            m_instances.push_back(std::make_unique<AppInstance>(
                programs.at(i),
                QStringList{QStringLiteral("--title"),
                            QStringLiteral("project%1 — Bench App %2").arg(i).arg(i),
                            QStringLiteral("--title"), QStringLiteral("scratch — Bench App %1").arg(i)}));
        }
        for (int i = 0; i < 10; ++i) {
            if (!m_instances[size_t(i)]->waitReady(QStringLiteral("bench.app%1").arg(i))) {
                m_error = QStringLiteral("test application %1 did not come up").arg(i);
                return;
            }
        }
        for (int w = 0; w < 3; ++w) {
            m_listeners.push_back(std::make_unique<PortsListener>());
            if (!m_listeners.back()->start(listenerArguments,
                                           desktop.folder(QStringLiteral("project%1").arg(w)).localPath())) {
                m_error = QStringLiteral("listener did not come up");
                return;
            }
        }
    }

    // False, with the reason on standard error, when a part of the scene did not come up.
    bool isReady() const {
        if (!m_error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(m_error));
        return m_error.isEmpty();
    }

    TestDesktop desktop;
    QList<Workspace> workspaces;

private:
    std::vector<std::unique_ptr<AppInstance>> m_instances;
    std::vector<std::unique_ptr<PortsListener>> m_listeners;
    QString m_error;
};

} // namespace tovik::test
