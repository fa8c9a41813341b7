#include "core/engine/ShellEnvironment.h"

#include "core/common/Logging.h"
#include "core/common/Text.h"
#include "platform/system/Process.h"
#include "platform/system/SearchPath.h"
#include "platform/system/UserDatabase.h"

#include <QFile>
#include <QStringDecoder>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovik {

namespace {

// Printed before $PATH so that whatever a profile prints on its own (a greeting, a fortune) can
// be told apart from the answer.
constexpr char pathMarker[] = "__tovik_login_path__:";

std::mutex sharedLock;
std::shared_ptr<ShellEnvironment>& sharedSlot() {
    static std::shared_ptr<ShellEnvironment> instance;
    return instance;
}

bool isExecutableFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(native.constData(), X_OK) == 0;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

ShellEnvironment::ShellEnvironment() : ShellEnvironment(Options{}) {}

ShellEnvironment::ShellEnvironment(Options options) : m_options(std::move(options)) {}

std::shared_ptr<ShellEnvironment> ShellEnvironment::shared() {
    const std::lock_guard guard(sharedLock);
    std::shared_ptr<ShellEnvironment>& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<ShellEnvironment>();
    return slot;
}

void ShellEnvironment::setShared(std::shared_ptr<ShellEnvironment> environment) {
    const std::lock_guard guard(sharedLock);
    sharedSlot() = std::move(environment);
}

QString ShellEnvironment::path() const {
    for (;;) {
        std::shared_future<std::optional<QString>> pending;
        quint64 generation;
        {
            const std::lock_guard guard(m_lock);
            if (m_cachedPath)
                return *m_cachedPath;
            pending = m_pendingPath;
            generation = m_generation;
        }
        if (!pending.valid()) {
            // Outside the lock: the shell may take a while, and other readers must not queue
            // behind it. Two first readers may both ask; the later answer is kept.
            return storePath(readLoginPath().value_or(defaultPath()), generation);
        }
        if (const std::optional<QString> answer = pending.get())
            return *answer;
        // A command's shell gave no answer and its query is over: look again.
    }
}

std::optional<QString> ShellEnvironment::knownPath() const {
    const std::lock_guard guard(m_lock);
    return m_cachedPath;
}

void ShellEnvironment::startPathQuery() const {
    const std::lock_guard guard(m_lock);
    if (m_cachedPath || m_pendingPath.valid())
        return;
    try {
        m_pendingPath =
            std::async(std::launch::async, [this, generation = m_generation]() -> std::optional<QString> {
                return storePath(readLoginPath().value_or(defaultPath()), generation);
            }).share();
        ++m_query;
    } catch (const std::system_error& error) {
        // No thread to spare: the first reader of path() asks instead.
        qCInfo(environmentLog, "Couldn't read the login PATH ahead of time: %s", error.what());
    }
}

ShellEnvironment::SharedQuery::SharedQuery(const ShellEnvironment& owner, quint64 generation, quint64 query)
    : m_owner(owner), m_generation(generation), m_query(query) {}

ShellEnvironment::SharedQuery::~SharedQuery() {
    if (!m_answered)
        answer({});
}

void ShellEnvironment::SharedQuery::answer(const QByteArray& shellOutput) {
    if (std::exchange(m_answered, true))
        return;
    if (const std::optional<QString> path = pathFromOutput(shellOutput)) {
        m_promise.set_value(m_owner.storePath(*path, m_generation));
        return;
    }
    // Asked on its own at once, beside the command, as it would have been without the prefix.
    m_owner.forgetQuery(m_query);
    m_owner.startPathQuery();
    m_promise.set_value(std::nullopt);
}

std::unique_ptr<ShellEnvironment::SharedQuery> ShellEnvironment::shareQuery() const {
    // Shells whose -c text is POSIX shell language; the prefix would be an error in any other.
    static const QStringList posixShells = {
        QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("dash"), QStringLiteral("zsh"),
        QStringLiteral("ksh"), QStringLiteral("mksh"), QStringLiteral("ash"),  QStringLiteral("yash")};
    const QString shell = loginShell();
    if (!posixShells.contains(shell.mid(shell.lastIndexOf(QLatin1Char('/')) + 1)))
        return nullptr;
    const std::lock_guard guard(m_lock);
    if (m_cachedPath || m_pendingPath.valid())
        return nullptr;
    std::unique_ptr<SharedQuery> query(new SharedQuery(*this, m_generation, ++m_query));
    m_pendingPath = query->m_promise.get_future().share();
    return query;
}

QByteArray ShellEnvironment::sharedQueryPrefix() {
    // Quiet when a profile has closed descriptor 3: the answer is then missing, and nothing more.
    return QByteArray("printf '%s' \"") + pathMarker + "$PATH\" 2>/dev/null >&3; exec 3>&-; ";
}

void ShellEnvironment::forgetQuery(quint64 query) const {
    const std::lock_guard guard(m_lock);
    if (m_query == query)
        m_pendingPath = {};
}

QString ShellEnvironment::storePath(const QString& value, quint64 generation) const {
    const std::lock_guard guard(m_lock);
    // An answer begun before invalidate() may be stale: it is handed to its waiters, not kept.
    if (generation == m_generation)
        m_cachedPath = value;
    return value;
}

QProcessEnvironment ShellEnvironment::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), path());
    return env;
}

void ShellEnvironment::invalidate() {
    std::shared_future<std::optional<QString>> retired;
    const std::lock_guard guard(m_lock);
    m_cachedPath.reset();
    ++m_generation;
    retired = std::exchange(m_pendingPath, {});
}

QString ShellEnvironment::loginShell() const {
    if (m_options.recordedShell)
        return loginShellFrom(m_options.recordedShell);
    return userLoginShell();
}

std::optional<QString> ShellEnvironment::readLoginPath() const {
    platform::process::Spawn spawn;
    spawn.program = QFile::encodeName(loginShell());
    spawn.arguments = {QByteArrayLiteral("-lc"), QByteArray("printf '%s' \"") + pathMarker + "$PATH\""};
    spawn.environment = platform::process::currentEnvironment();
    spawn.captureStandardError = false;

    platform::process::Result result;
    try {
        result = platform::process::run(spawn, m_options.pathQueryTimeLimit);
    } catch (const platform::process::StartFailure&) {
        // Like a shell that fails: the usual PATH serves, and the tool's terminal stays quiet.
        return std::nullopt;
    }
    if (result.timedOut || platform::process::exitCode(result.waitStatus) != 0 ||
        !WIFEXITED(result.waitStatus))
        return std::nullopt;

    return pathFromOutput(result.standardOutput);
}

std::optional<QString> ShellEnvironment::pathFromOutput(const QByteArray& output) {
    const qsizetype marker = output.lastIndexOf(pathMarker);
    if (marker < 0)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(output.mid(marker + qsizetype(sizeof pathMarker) - 1));
    if (!text)
        return std::nullopt;
    const QString value = text::trimmedWhitespaceAndNewlines(*text);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString ShellEnvironment::userLoginShell() {
    std::optional<QString> recorded;
    if (const auto user = platform::UserDatabase::currentUser(); user && !user->loginShell.isEmpty())
        recorded = user->loginShell;
    return loginShellFrom(recorded);
}

QString ShellEnvironment::loginShellFrom(const std::optional<QString>& recordedShell) {
    if (recordedShell && recordedShell->startsWith(QLatin1Char('/')) && isExecutableFile(*recordedShell))
        return *recordedShell;
    return defaultLoginShell();
}

QString ShellEnvironment::defaultPath() {
    return QLatin1String(platform::defaultSearchPath);
}

QString ShellEnvironment::defaultLoginShell() {
    return QStringLiteral("/bin/sh");
}

} // namespace tovik
