/*
 * Holds every piece of the fake's state behind one mutex. Tests seed entries, aliases, default
 * handlers, a terminal, forced failures and running instances through the setters; the
 * Applications overrides answer from that state and append what they were asked to do to the
 * opens, default opens, reveals and instance requests, which the tests read back as copies. Ids
 * resolve to an entry first and through an alias only when no entry has the id. Terminate and
 * forceTerminate also take the instance out of the running list, terminate only while
 * setTerminateEndsInstances has not turned that off.
 */
#pragma once

#include "platform/applications/Applications.h"

#include <QHash>
#include <QMutex>

namespace tovik::platform {

// An in-memory application layer for unit tests: entries, aliases, default handlers and
// running instances are what the test adds; opens and signals are recorded, nothing starts.
class FakeApplications final : public Applications {
public:
    struct OpenCall {
        QString applicationPath;
        QList<QUrl> items;
        QStringList arguments;
        std::optional<QProcessEnvironment> environment;
    };
    enum class Request { Activate, Terminate, ForceTerminate };
    struct InstanceRequest {
        Request request;
        RunningApplication application;
    };

    // Keeps ids unique: an entry with the same id is dropped and the new one goes to the end,
    // which changes which entry entryNamed finds first by Name.
    void addEntry(const DesktopEntry& entry) {
        QMutexLocker locker(&m_lock);
        m_entries.removeIf([&](const DesktopEntry& e) { return e.id == entry.id; });
        m_entries.append(entry);
    }
    // A well-known identifier that stands for the entry with `id`.
    void addAlias(const QString& alias, const QString& id) {
        QMutexLocker locker(&m_lock);
        // A second alias with the same name replaces the first.
        m_aliases.insert(alias, id);
    }
    // The handler of a kind of item: "x-scheme-handler/<scheme>" for URLs, "inode/directory" for
    // folder URLs (ending in "/"), the file's extension (".txt") for other file URLs.
    void setDefault(const QString& itemKind, const QString& id) {
        QMutexLocker locker(&m_lock);
        // The key must equal what itemKind produces; the id is resolved only at lookup, so a
        // default may name an entry added later, and one that never exists counts as no handler.
        m_defaults.insert(itemKind, id);
    }
    void setTerminal(std::optional<Terminal> terminal) {
        QMutexLocker locker(&m_lock);
        m_terminal = std::move(terminal);
    }
    // Every open from now on throws OpenError with this message; none: opens succeed.
    void setOpenFailure(std::optional<QString> message) {
        QMutexLocker locker(&m_lock);
        m_openFailure = std::move(message);
    }
    // Every reveal from now on fails with this sentence; none: reveals succeed.
    void setRevealFailure(std::optional<QString> sentence) {
        QMutexLocker locker(&m_lock);
        m_revealFailure = std::move(sentence);
    }
    void addRunning(const RunningApplication& application) {
        QMutexLocker locker(&m_lock);
        // Duplicates are allowed here; a recorded request that ends the instance removes every
        // equal copy.
        m_running.append(application);
    }
    // Whether terminate() ends the instance at once (the default) or leaves it running.
    void setTerminateEndsInstances(bool ends) {
        QMutexLocker locker(&m_lock);
        m_terminateEnds = ends;
    }

    QList<OpenCall> opens() const {
        QMutexLocker locker(&m_lock);
        // Each reader returns a copy taken under the lock, so a test can read while other threads
        // keep calling.
        return m_opens;
    }
    QList<QUrl> defaultOpens() const {
        QMutexLocker locker(&m_lock);
        return m_defaultOpens;
    }
    QStringList reveals() const {
        QMutexLocker locker(&m_lock);
        return m_reveals;
    }
    QList<InstanceRequest> requests() const {
        QMutexLocker locker(&m_lock);
        return m_requests;
    }

    static QString itemKind(const QUrl& item) {
        if (!item.isLocalFile())
            return QStringLiteral("x-scheme-handler/") + item.scheme();
        const QString path = item.path();
        if (path.endsWith(QLatin1Char('/')))
            return QStringLiteral("inode/directory");
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        return dot > path.lastIndexOf(QLatin1Char('/')) ? path.mid(dot) : QString();
    }

    std::optional<DesktopEntry> entryForId(const QString& id) const override {
        QMutexLocker locker(&m_lock);
        // An alias is consulted only when no entry has the id itself, and an alias whose target
        // entry is missing yields none.
        if (auto entry = find(id))
            return entry;
        if (auto alias = m_aliases.constFind(id); alias != m_aliases.constEnd())
            return find(*alias);
        return std::nullopt;
    }
    std::optional<DesktopEntry> entryNamed(const QString& name) const override {
        QMutexLocker locker(&m_lock);
        // The desktop id wins; after it, the first entry in insertion order whose name is exactly
        // the name. Aliases play no part.
        if (auto entry = find(name))
            return entry;
        for (const DesktopEntry& entry : m_entries) {
            if (entry.name == name)
                return entry;
        }
        return std::nullopt;
    }
    std::optional<DesktopEntry> entryAtPath(const QString& path) const override {
        QMutexLocker locker(&m_lock);
        for (const DesktopEntry& entry : m_entries) {
            // Plain string equality: a path that differs only by "./" or a doubled slash does not
            // match.
            if (entry.filePath == path)
                return entry;
        }
        return std::nullopt;
    }
    std::optional<DesktopEntry> defaultEntryFor(const QUrl& item) const override {
        QMutexLocker locker(&m_lock);
        return defaultFor(item);
    }
    std::optional<Terminal> defaultTerminal() const override {
        QMutexLocker locker(&m_lock);
        return m_terminal;
    }

    QList<qint64> open(const QString& applicationPath, const QList<QUrl>& items,
                       const OpenConfiguration& configuration) override {
        QMutexLocker locker(&m_lock);
        // A forced failure throws before anything is recorded, so a failing open leaves opens()
        // unchanged; a recorded open starts no process and returns no pids.
        if (m_openFailure)
            throw OpenError(*m_openFailure);
        m_opens.append({applicationPath, items, configuration.arguments, configuration.environment});
        return {};
    }
    Outcome openWithDefault(const QUrl& item) override {
        QMutexLocker locker(&m_lock);
        // Only an item whose kind has a default that names an existing entry is recorded; any
        // other gets the nothingOpens sentence.
        if (!defaultFor(item))
            return nothingOpens(item);
        m_defaultOpens.append(item);
        return Outcome::success();
    }
    Outcome reveal(const QString& path) override {
        QMutexLocker locker(&m_lock);
        if (m_revealFailure)
            return Outcome::failure(*m_revealFailure);
        m_reveals.append(path);
        return Outcome::success();
    }

    QList<RunningApplication> runningApplications(const QString& id) const override {
        QMutexLocker locker(&m_lock);
        QString wanted = id;
        // The alias is used only when no entry has the id, matching entryForId; instances come
        // back in the order they were added, not by start time.
        if (!find(id) && m_aliases.contains(id))
            wanted = m_aliases.value(id);
        QList<RunningApplication> found;
        for (const RunningApplication& application : m_running) {
            if (application.id == wanted)
                found.append(application);
        }
        return found;
    }
    bool activate(const RunningApplication& application) override {
        // Each of these three takes its own lock inside record, not here.
        return record(Request::Activate, application);
    }
    bool terminate(const RunningApplication& application) override {
        return record(Request::Terminate, application);
    }
    bool forceTerminate(const RunningApplication& application) override {
        return record(Request::ForceTerminate, application);
    }

private:
    // Caller must hold m_lock; every public method that calls it has already locked.
    std::optional<DesktopEntry> find(const QString& id) const {
        for (const DesktopEntry& entry : m_entries) {
            if (entry.id == id)
                return entry;
        }
        return std::nullopt;
    }
    // Caller must hold m_lock. An item kind with no default and a default naming an unknown id
    // both give none.
    std::optional<DesktopEntry> defaultFor(const QUrl& item) const {
        auto it = m_defaults.constFind(itemKind(item));
        if (it == m_defaults.constEnd())
            return std::nullopt;
        return find(*it);
    }
    // The instance must equal one in the running list in every field, pid, id, name and
    // startTicks; one that does not is neither recorded nor answered true. Activate never removes
    // it, forceTerminate always does, terminate only while m_terminateEnds is true.
    bool record(Request request, const RunningApplication& application) {
        QMutexLocker locker(&m_lock);
        if (!m_running.contains(application))
            return false;
        m_requests.append({request, application});
        if (request == Request::ForceTerminate || (request == Request::Terminate && m_terminateEnds))
            m_running.removeAll(application);
        return true;
    }

    // Mutable so that the const readers can lock it too.
    mutable QMutex m_lock;
    QList<DesktopEntry> m_entries;
    QHash<QString, QString> m_aliases;
    QHash<QString, QString> m_defaults;
    std::optional<Terminal> m_terminal;
    std::optional<QString> m_openFailure;
    std::optional<QString> m_revealFailure;
    QList<RunningApplication> m_running;
    bool m_terminateEnds = true;
    QList<OpenCall> m_opens;
    QList<QUrl> m_defaultOpens;
    QStringList m_reveals;
    QList<InstanceRequest> m_requests;
};

} // namespace tovik::platform
