/*
 * Turns workspaces and everything inside them into JSON objects and back. Decoding goes from
 * decodeWorkspaces through decodeWorkspace, decodeStep and decodeKind down to conditions and
 * application references; each level reads a "type" tag to pick the case and reports an unknown
 * tag at that member. Members that may be left out keep the struct's default or become nullopt,
 * and a missing id gets a fresh UUID. Members no decoder knows are kept in unknownKeys, and encode
 * writes them back first so that known members overwrite any clash. The encode overloads write the
 * same tags and keys the decoders read, which is what lets data survive a round trip.
 */
#include "core/model/WorkspaceJson.h"

#include "core/common/Uuid.h"

namespace tovik::coding {

using namespace Qt::Literals::StringLiterals;

namespace {

// Latin-1 conversion of a C string; every key and tag passed here is plain ASCII.
QString s(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// Yields nullopt only when the key is absent; a present value still goes through toString, so a
// value of the wrong type fails rather than being skipped.
std::optional<QString> optionalString(const json::Object& o, QLatin1StringView key) {
    if (auto v = o.optional(key))
        return v->toString();
    return std::nullopt;
}

// Same rule as optionalString, for members holding a file location.
std::optional<FileUrl> optionalUrl(const json::Object& o, QLatin1StringView key) {
    if (auto v = o.optional(key))
        return v->toUrl();
    return std::nullopt;
}

// A present member must be a complete ApplicationRef object, so a bad tag inside it fails the
// whole decode.
std::optional<ApplicationRef> optionalApp(const json::Object& o, QLatin1StringView key) {
    if (auto v = o.optional(key))
        return decodeApplicationRef(*v);
    return std::nullopt;
}

// Each decode of text without "id" creates a new random UUID, so decoding the same id-less text
// twice gives two different ids.
QUuid idOrNew(const json::Object& o) {
    if (auto v = o.optional("id"_L1))
        return v->toUuid();
    return QUuid::createUuid();
}

// The error is raised on the "type" member, so the coding path points at the bad tag. Because this
// never returns, each decoder can end with this call after its last tag check and needs no return
// statement.
[[noreturn]] void unknownTag(const json::Object& o, const char* typeName, const QString& tag) {
    o.required("type"_L1).throwCorrupted(QStringLiteral("Unknown %1 type '%2'").arg(s(typeName), tag));
}

} // namespace

// For "path" the value is read as a URL; for the other two it is plain text. This matches
// encode(ApplicationRef), which writes url.text() only for Path.
ApplicationRef decodeApplicationRef(const json::Value& value) {
    const json::Object o = value.toObject();
    const QString tag = o.required("type"_L1).toString();
    if (tag == QLatin1String("bundleIdentifier"))
        return ApplicationRef::bundleIdentifier(o.required("value"_L1).toString());
    if (tag == QLatin1String("path"))
        return ApplicationRef::path(o.required("value"_L1).toUrl());
    if (tag == QLatin1String("name"))
        return ApplicationRef::name(o.required("value"_L1).toString());
    unknownTag(o, "ApplicationRef", tag);
}

// Each tag maps to exactly one Condition alternative. Port numbers are read as 64-bit integers, so
// any range check has to happen elsewhere.
Condition decodeCondition(const json::Value& value) {
    const json::Object o = value.toObject();
    const QString tag = o.required("type"_L1).toString();
    if (tag == QLatin1String("port"))
        return {Condition::Port{o.required("port"_L1).toInt64()}};
    if (tag == QLatin1String("commandSucceeds"))
        return {Condition::CommandSucceeds{o.required("command"_L1).toString()}};
    if (tag == QLatin1String("appRunning"))
        return {Condition::AppRunning{o.required("bundleIdentifier"_L1).toString()}};
    if (tag == QLatin1String("portFree"))
        return {Condition::PortFree{o.required("port"_L1).toInt64()}};
    if (tag == QLatin1String("appNotRunning"))
        return {Condition::AppNotRunning{o.required("bundleIdentifier"_L1).toString()}};
    if (tag == QLatin1String("pathExists"))
        return {Condition::PathExists{o.required("path"_L1).toUrl()}};
    if (tag == QLatin1String("pathMissing"))
        return {Condition::PathMissing{o.required("path"_L1).toUrl()}};
    if (tag == QLatin1String("repoClean"))
        return {Condition::RepoClean{o.required("path"_L1).toUrl()}};
    unknownTag(o, "Condition", tag);
}

// Each tag builds one kind:: struct; the required members must be present, and optional ones
// become nullopt or keep their defaults.
StepKind decodeKind(const json::Value& value) {
    const json::Object o = value.toObject();
    const QString tag = o.required("type"_L1).toString();
    if (tag == QLatin1String("openApp")) {
        // args starts empty and is filled only when present. encode leaves out empty args, so an
        // absent list and an empty list decode to the same thing.
        kind::OpenApp k{decodeApplicationRef(o.required("application"_L1)), optionalUrl(o, "target"_L1), {}};
        if (auto args = o.optional("args"_L1))
            k.args = args->toStringList();
        return k;
    }
    if (tag == QLatin1String("openPath"))
        return kind::OpenPath{o.required("path"_L1).toUrl()};
    if (tag == QLatin1String("revealInFinder"))
        return kind::RevealInFinder{o.required("path"_L1).toUrl()};
    if (tag == QLatin1String("openURL")) {
        FileUrl url = o.required("url"_L1).toUrl();
        return kind::OpenURL{url, optionalApp(o, "browser"_L1)};
    }
    if (tag == QLatin1String("runShortcut"))
        return kind::RunShortcut{o.required("name"_L1).toString()};
    if (tag == QLatin1String("openLatest")) {
        FileUrl folder = o.required("folder"_L1).toUrl();
        QString pattern = o.required("pattern"_L1).toString();
        return kind::OpenLatest{folder, pattern, optionalApp(o, "application"_L1)};
    }
    if (tag == QLatin1String("quitApps")) {
        const json::Array apps = o.required("applications"_L1).toArray();
        return kind::QuitApps{apps.map([](const json::Value& v) { return decodeApplicationRef(v); })};
    }
    if (tag == QLatin1String("setAudio")) {
        // sampleRate stays nullopt unless the member exists; output and input follow the
        // optionalString rule.
        kind::SetAudio k{optionalString(o, "output"_L1), optionalString(o, "input"_L1), std::nullopt};
        if (auto rate = o.optional("sampleRate"_L1))
            k.sampleRate = rate->toDouble();
        return k;
    }
    if (tag == QLatin1String("runCommand")) {
        QString script = o.required("script"_L1).toString();
        return kind::RunCommand{script, optionalUrl(o, "cwd"_L1)};
    }
    if (tag == QLatin1String("runInTerminal")) {
        QString script = o.required("script"_L1).toString();
        std::optional<FileUrl> cwd = optionalUrl(o, "cwd"_L1);
        return kind::RunInTerminal{script, cwd, optionalApp(o, "terminal"_L1)};
    }
    if (tag == QLatin1String("waitFor")) {
        Condition condition = decodeCondition(o.required("condition"_L1));
        // A missing timeout means 60. encode always writes the timeout, so a re-encoded file
        // carries the 60 explicitly.
        double timeout = 60;
        if (auto t = o.optional("timeout"_L1))
            timeout = t->toDouble();
        return kind::WaitFor{condition, timeout};
    }
    if (tag == QLatin1String("delay"))
        return kind::Delay{o.required("seconds"_L1).toDouble()};
    unknownTag(o, "Step.Kind", tag);
}

// Both members are required and read as unsigned 32-bit values; there is no default combination.
KeyCombo decodeKeyCombo(const json::Value& value) {
    const json::Object o = value.toObject();
    KeyCombo combo;
    combo.keyCode = o.required("keyCode"_L1).toUInt32();
    combo.modifiers = o.required("modifiers"_L1).toUInt32();
    return combo;
}

WindowFrame decodeWindowFrame(const json::Value& value) {
    const json::Object o = value.toObject();
    WindowFrame f;
    f.x = o.required("x"_L1).toDouble();
    f.y = o.required("y"_L1).toDouble();
    f.width = o.required("width"_L1).toDouble();
    f.height = o.required("height"_L1).toDouble();
    return f;
}

// A missing "enabled" keeps Step's default, and a missing "id" gets a fresh UUID.
Step decodeStep(const json::Value& value) {
    const json::Object o = value.toObject();
    Step step;
    step.id = idOrNew(o);
    if (auto enabled = o.optional("enabled"_L1))
        step.enabled = enabled->toBool();
    step.kind = decodeKind(o.required("kind"_L1));
    if (auto onClose = o.optional("onClose"_L1)) {
        // onClose must be one of the raw values Step knows. Any other string fails at the onClose
        // member instead of being dropped.
        auto action = Step::closeActionFromRaw(onClose->toString());
        if (!action)
            onClose->throwCorrupted(
                QStringLiteral("Cannot initialize CloseAction from invalid String value %1")
                    .arg(onClose->toString()));
        step.onClose = action;
    }
    if (auto onlyIf = o.optional("onlyIf"_L1))
        step.onlyIf = decodeCondition(*onlyIf);
    if (auto frame = o.optional("windowFrame"_L1))
        step.windowFrame = decodeWindowFrame(*frame);
    // Every member not in this list is kept unchanged, so fields written by another build survive
    // when encode(Step) writes the step back.
    step.unknownKeys =
        o.membersExcept({"id"_L1, "enabled"_L1, "kind"_L1, "onClose"_L1, "onlyIf"_L1, "windowFrame"_L1});
    return step;
}

// Only "name" is required here. A missing "steps" leaves the list empty, and each other optional
// member stays unset.
Workspace decodeWorkspace(const json::Value& value) {
    const json::Object o = value.toObject();
    Workspace w;
    w.id = idOrNew(o);
    w.name = o.required("name"_L1).toString();
    w.symbol = optionalString(o, "symbol"_L1);
    if (auto steps = o.optional("steps"_L1))
        w.steps = steps->toArray().map([](const json::Value& v) { return decodeStep(v); });
    w.closeCommand = optionalString(o, "closeCommand"_L1);
    if (auto hotKey = o.optional("hotKey"_L1))
        w.hotKey = decodeKeyCombo(*hotKey);
    if (auto keepAwake = o.optional("keepAwake"_L1))
        w.keepAwake = keepAwake->toBool();
    w.color = optionalString(o, "color"_L1);
    // Must list every key decodeWorkspace reads; a key left out of this list would be both decoded
    // and carried in unknownKeys.
    w.unknownKeys = o.membersExcept({"id"_L1, "name"_L1, "symbol"_L1, "steps"_L1, "closeCommand"_L1,
                                     "hotKey"_L1, "keepAwake"_L1, "color"_L1});
    return w;
}

// The top-level value must be an array. Order is kept, and the first bad workspace aborts the
// whole list.
QList<Workspace> decodeWorkspaces(const json::Value& value) {
    return value.toArray().map([](const json::Value& v) { return decodeWorkspace(v); });
}

QJsonObject encode(const ApplicationRef& ref) {
    // The array is indexed by the Type value, so its order has to follow the enum's values. With
    // Type Path, for example, index 1 gives "path".
    static const char* tags[] = {"bundleIdentifier", "path", "name"};
    return QJsonObject{{s("type"), s(tags[static_cast<int>(ref.type)])},
                       {s("value"), ref.type == ApplicationRef::Type::Path ? ref.url.text() : ref.value}};
}

// Each alternative writes the same tag and key that decodeCondition reads. RepoClean is the only
// one reached by the final else, so any new alternative needs its own branch before it.
QJsonObject encode(const Condition& condition) {
    return std::visit(
        [](const auto& c) -> QJsonObject {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Condition::Port>)
                return {{s("type"), s("port")}, {s("port"), c.port}};
            else if constexpr (std::is_same_v<T, Condition::CommandSucceeds>)
                return {{s("type"), s("commandSucceeds")}, {s("command"), c.command}};
            else if constexpr (std::is_same_v<T, Condition::AppRunning>)
                return {{s("type"), s("appRunning")}, {s("bundleIdentifier"), c.bundleIdentifier}};
            else if constexpr (std::is_same_v<T, Condition::PortFree>)
                return {{s("type"), s("portFree")}, {s("port"), c.port}};
            else if constexpr (std::is_same_v<T, Condition::AppNotRunning>)
                return {{s("type"), s("appNotRunning")}, {s("bundleIdentifier"), c.bundleIdentifier}};
            else if constexpr (std::is_same_v<T, Condition::PathExists>)
                return {{s("type"), s("pathExists")}, {s("path"), c.path.text()}};
            else if constexpr (std::is_same_v<T, Condition::PathMissing>)
                return {{s("type"), s("pathMissing")}, {s("path"), c.path.text()}};
            else
                return {{s("type"), s("repoClean")}, {s("path"), c.path.text()}};
        },
        condition.value);
}

QJsonObject encode(const StepKind& k) {
    // The tag comes from kindTag, and decodeKind must accept every tag it returns, or a saved step
    // could not be read back.
    QJsonObject o{{s("type"), kindTag(k)}};
    auto putUrl = [&o](const char* key, const std::optional<FileUrl>& url) {
        if (url)
            o.insert(s(key), url->text());
    };
    auto putApp = [&o](const char* key, const std::optional<ApplicationRef>& app) {
        if (app)
            o.insert(s(key), encode(*app));
    };
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, kind::OpenApp>) {
                o.insert(s("application"), encode(c.application));
                // putUrl and putApp write nothing for nullopt, matching the optional reads in
                // decodeKind.
                putUrl("target", c.target);
                if (!c.args.isEmpty())
                    o.insert(s("args"), QJsonArray::fromStringList(c.args));
            } else if constexpr (std::is_same_v<T, kind::OpenPath> ||
                                 std::is_same_v<T, kind::RevealInFinder>) {
                // OpenPath and RevealInFinder have the same shape and differ only in the tag
                // written above.
                o.insert(s("path"), c.path.text());
            } else if constexpr (std::is_same_v<T, kind::OpenURL>) {
                o.insert(s("url"), c.url.text());
                putApp("browser", c.browser);
            } else if constexpr (std::is_same_v<T, kind::RunShortcut>) {
                o.insert(s("name"), c.name);
            } else if constexpr (std::is_same_v<T, kind::RunCommand>) {
                o.insert(s("script"), c.script);
                putUrl("cwd", c.cwd);
            } else if constexpr (std::is_same_v<T, kind::RunInTerminal>) {
                o.insert(s("script"), c.script);
                putUrl("cwd", c.cwd);
                putApp("terminal", c.terminal);
            } else if constexpr (std::is_same_v<T, kind::WaitFor>) {
                o.insert(s("condition"), encode(c.condition));
                // The timeout is written even when it equals the 60 that decoding would fill in.
                o.insert(s("timeout"), json::number(c.timeout));
            } else if constexpr (std::is_same_v<T, kind::Delay>) {
                o.insert(s("seconds"), json::number(c.seconds));
            } else if constexpr (std::is_same_v<T, kind::OpenLatest>) {
                o.insert(s("folder"), c.folder.text());
                o.insert(s("pattern"), c.pattern);
                putApp("application", c.application);
            } else if constexpr (std::is_same_v<T, kind::QuitApps>) {
                QJsonArray apps;
                for (const auto& app : c.applications)
                    apps.append(encode(app));
                o.insert(s("applications"), apps);
            } else if constexpr (std::is_same_v<T, kind::SetAudio>) {
                // Each audio setting is written only when set; a SetAudio with none set becomes
                // just its type tag.
                if (c.output)
                    o.insert(s("output"), *c.output);
                if (c.input)
                    o.insert(s("input"), *c.input);
                if (c.sampleRate)
                    o.insert(s("sampleRate"), json::number(*c.sampleRate));
            }
        },
        k);
    return o;
}

QJsonObject encode(const KeyCombo& combo) {
    // Widened to qint64 so the full unsigned 32-bit range is stored as an exact JSON number.
    return {{s("keyCode"), static_cast<qint64>(combo.keyCode)},
            {s("modifiers"), static_cast<qint64>(combo.modifiers)}};
}

QJsonObject encode(const WindowFrame& f) {
    return {{s("x"), json::number(f.x)},
            {s("y"), json::number(f.y)},
            {s("width"), json::number(f.width)},
            {s("height"), json::number(f.height)}};
}

QJsonObject encode(const Step& step) {
    // The members this version does not know go in first, so a known member always wins.
    QJsonObject o = step.unknownKeys;
    // id and enabled are always written, so a re-encoded step no longer relies on the defaults
    // decodeStep fills in.
    o.insert(s("id"), uuidText(step.id));
    o.insert(s("enabled"), step.enabled);
    o.insert(s("kind"), encode(step.kind));
    if (step.onClose)
        o.insert(s("onClose"), Step::rawValue(*step.onClose));
    if (step.onlyIf)
        o.insert(s("onlyIf"), encode(*step.onlyIf));
    if (step.windowFrame)
        o.insert(s("windowFrame"), encode(*step.windowFrame));
    return o;
}

QJsonObject encode(const Workspace& w) {
    QJsonArray steps;
    for (const Step& step : w.steps)
        steps.append(encode(step));
    // The members this version does not know go in first, so a known member always wins.
    QJsonObject o = w.unknownKeys;
    o.insert(s("id"), uuidText(w.id));
    o.insert(s("name"), w.name);
    // steps is always written, even when empty, although decodeWorkspace accepts it being left
    // out.
    o.insert(s("steps"), steps);
    if (w.symbol)
        o.insert(s("symbol"), *w.symbol);
    if (w.closeCommand)
        o.insert(s("closeCommand"), *w.closeCommand);
    if (w.hotKey)
        o.insert(s("hotKey"), encode(*w.hotKey));
    // keepAwake is optional; an explicit false is written, and only an unset value is left out.
    if (w.keepAwake)
        o.insert(s("keepAwake"), *w.keepAwake);
    if (w.color)
        o.insert(s("color"), *w.color);
    return o;
}

// Keeps list order, which decodeWorkspaces reproduces on reading.
QJsonArray encode(const QList<Workspace>& workspaces) {
    QJsonArray a;
    for (const Workspace& w : workspaces)
        a.append(encode(w));
    return a;
}

} // namespace tovik::coding
