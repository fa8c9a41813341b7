/*
 * Reads and writes one workspace file behind a mutex and works out the folder that holds it. load,
 * save, replace and readData each take m_lock, so these calls on one store run one at a time, and
 * rawData goes through readData, turning a FileError into none. replace asks the atomic writer to
 * keep the bytes it displaced and to put them back when they do not decode as workspaces.
 * readsAsWorkspaces is that test, and replace runs it again on the returned bytes to set putBack.
 * The static helpers needsIDs, describe and pathText work on bytes or errors alone and touch no
 * file.
 */
#include "core/model/WorkspaceStore.h"

#include "core/common/Logging.h"
#include "platform/paths/UserFolders.h"

#include "core/model/WorkspaceJson.h"
#include "platform/system/DataFile.h"

#include <QDir>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace tovik {

namespace {

// The shell's tilde rule: "~" and "~/x" name the home folder, "~name" and "~name/x" that
// user's home; an unknown user leaves the text as it is.
QString expandTilde(const QString& value) {
    if (!value.startsWith(QLatin1Char('~')))
        return value;
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    // user is the text between "~" and the first slash, or everything after "~" when there is no
    // slash. rest keeps the slash, so "~someone/x" looks up "someone" and appends "/x".
    const QString user = value.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : value.mid(slash);
    if (user.isEmpty())
        return platform::UserFolders::home() + rest;
    const std::optional<QString> userHome = platform::UserFolders::homeOf(user);
    return userHome ? *userHome + rest : value;
}

// Accepts an optional single sign followed by at least one ASCII digit. The i == size test rejects
// the empty string and a lone "+" or "-".
bool isDecimalInteger(const QString& text) {
    qsizetype i = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        i = 1;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

// A null id counts as missing: it reads as a fresh id on every load and is never written,
// so the workspace would change identity each time the file is read.
bool hasUsableId(const json::Object& object) {
    return object.optional("id"_L1).has_value();
}

// Whether every element of the array is an object.
bool allObjects(const json::Array& array) {
    // An empty array passes.
    for (qsizetype i = 0; i < array.size(); ++i)
        if (!array.at(i).isObject())
            return false;
    return true;
}

} // namespace

FileUrl WorkspaceStore::dataDirectory() {
    if (auto folder = overrideDirectory())
        return *folder;
    return FileUrl::fromLocalPath(
        platform::UserFolders::dataHome() + QLatin1Char('/') + QLatin1String(folderName), true);
}

std::optional<FileUrl> WorkspaceStore::overrideDirectory() {
    const QString value = qEnvironmentVariable(overrideVariable);
    if (value.isEmpty())
        return std::nullopt;
    // Tilde expansion runs first, so "~/d" is already absolute. A relative value such as "data",
    // read while the current folder is /tmp, becomes "/tmp/data".
    QString path = expandTilde(value);
    if (!QDir::isAbsolutePath(path))
        path = QDir::currentPath() + QLatin1Char('/') + path;
    return FileUrl::fromLocalPath(path, true);
}

// The path is fixed at construction, so a later change to the override does not move a store that
// already exists.
WorkspaceStore::WorkspaceStore() : WorkspaceStore(dataDirectory().appendingPathComponent(fileName, false)) {}

WorkspaceStore::WorkspaceStore(FileUrl fileURL) : m_fileURL(std::move(fileURL)) {}

QList<Workspace> WorkspaceStore::load() const {
    QMutexLocker locker(&m_lock);
    const std::optional<QByteArray> bytes = dataFile::read(m_fileURL.localPath());
    // A missing file and an empty file both load as no workspaces. Parse and decode errors
    // propagate to the caller.
    if (!bytes || bytes->isEmpty())
        return {};
    return coding::decodeWorkspaces(json::parse(*bytes));
}

void WorkspaceStore::save(const QList<Workspace>& workspaces) const {
    QMutexLocker locker(&m_lock);
    // The application and the tool are separate processes: the atomic write lets each see the
    // old file or the new one whole.
    writeFileAtomically(m_fileURL.localPath(), encoded(workspaces), privateData);
}

WorkspaceStore::Replacement WorkspaceStore::replace(const QList<Workspace>& workspaces) const {
    QMutexLocker locker(&m_lock);
    // written starts as the new bytes and is cleared when the old file was put back, so callers
    // can tell a write that happened from one that did not.
    Replacement result{encoded(workspaces), std::nullopt};
    AtomicWrite how = privateData;
    how.keepReplaced = true;
    how.putsBackReplaced = [](const QByteArray& replaced) { return !readsAsWorkspaces(replaced); };
    result.replaced = writeFileAtomically(m_fileURL.localPath(), result.written, how);
    // writeFileAtomically returns only the replaced bytes, so the same readsAsWorkspaces test is
    // run again to learn whether they were put back. Both calls use one function on the same
    // bytes, so they agree.
    if (result.replaced && !readsAsWorkspaces(*result.replaced)) {
        result.putBack = true;
        result.written.clear();
    }
    return result;
}

// Any std::exception from parsing or decoding counts as "not workspaces", and the decoded list is
// thrown away.
bool WorkspaceStore::readsAsWorkspaces(const QByteArray& bytes) {
    try {
        coding::decodeWorkspaces(json::parse(bytes));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<QByteArray> WorkspaceStore::rawData() const {
    try {
        // Only FileError is caught and logged here. Any other exception still propagates.
        return readData();
    } catch (const FileError& error) {
        qCInfo(storeLog, "%s", qUtf8Printable(error.message()));
        return std::nullopt;
    }
}

std::optional<QByteArray> WorkspaceStore::readData() const {
    QMutexLocker locker(&m_lock);
    return dataFile::read(m_fileURL.localPath());
}

// Answers false for input of any other shape (a top level that is not an array, a non-object
// element) and for text that does not parse, leaving such files for load() to report. Only a
// well-formed workspace object or step object without an id answers true.
bool WorkspaceStore::needsIDs(const QByteArray& bytes) {
    try {
        const json::Value top = json::parse(bytes);
        if (!top.isArray())
            return false;
        const json::Array workspaces = top.toArray();
        if (!allObjects(workspaces))
            return false;
        for (qsizetype i = 0; i < workspaces.size(); ++i) {
            const json::Object workspace = workspaces.at(i).toObject();
            if (!hasUsableId(workspace))
                return true;
            const std::optional<json::Value> stepsValue = workspace.optional("steps"_L1);
            // A workspace whose steps are not an array of objects is skipped, and the search goes
            // on with the next workspace.
            if (!stepsValue || !stepsValue->isArray())
                continue;
            const json::Array steps = stepsValue->toArray();
            if (!allObjects(steps))
                continue;
            for (qsizetype s = 0; s < steps.size(); ++s)
                if (!hasUsableId(steps.at(s).toObject()))
                    return true;
        }
    } catch (const json::DecodingError&) {
    }
    return false;
}

// Indexes are shown one-based. The first part gets "workspace " only when it reads as a number, so
// [2, "name"] becomes "workspace 3 › name"; a key that happens to be digits gets the prefix too.
QString WorkspaceStore::pathText(const json::CodingPath& path) {
    QStringList parts;
    parts.reserve(path.size());
    for (const auto& component : path)
        parts.append(component.isIndex() ? QString::number(component.indexValue() + 1) : component.keyName());
    if (!parts.isEmpty() && isDecimalInteger(parts.first()))
        parts.first().prepend(QStringLiteral("workspace "));
    return parts.join(QStringLiteral(" \u203A "));
}

QString WorkspaceStore::describe(const std::exception& error) {
    if (const auto* decoding = dynamic_cast<const json::DecodingError*>(&error)) {
        using Kind = json::DecodingError::Kind;
        switch (decoding->kind()) {
        case Kind::TypeMismatch:
        case Kind::ValueNotFound:
            return pathText(decoding->codingPath()) + QStringLiteral(": ") + decoding->debugDescription();
        case Kind::KeyNotFound:
            // A missing key is reported at the key's own path, for example "workspace 1 › name:
            // missing".
            return pathText(decoding->codingPath() +
                            json::CodingPath{json::PathComponent::key(decoding->missingKey())}) +
                   QStringLiteral(": missing");
        case Kind::DataCorrupted: {
            // The underlying parser message is used when there is one. An empty coding path means
            // the failure came before any element was reached, so the text is reported as invalid
            // JSON.
            const QString detail = decoding->underlyingDescription().value_or(decoding->debugDescription());
            if (decoding->codingPath().isEmpty())
                return QStringLiteral("Not valid JSON: ") + detail;
            return pathText(decoding->codingPath()) + QStringLiteral(": ") + detail;
        }
        }
    }
    if (const auto* file = dynamic_cast<const FileError*>(&error))
        return file->message();
    // Any other exception falls back to its what() text, read as UTF-8.
    return QString::fromUtf8(error.what());
}

// save and replace both use this, so Replacement::written is exactly what was written to disk.
QByteArray WorkspaceStore::encoded(const QList<Workspace>& workspaces) {
    return json::write(coding::encode(workspaces));
}

} // namespace tovik
