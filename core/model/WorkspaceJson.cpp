#include "core/model/WorkspaceJson.h"

#include "core/common/Uuid.h"

namespace tovik::coding {

namespace {

QString s(const char* latin1) {
    return QString::fromLatin1(latin1);
}

std::optional<QString> optionalString(const json::Object& o, const char* key) {
    if (auto v = o.optional(s(key)))
        return v->toString();
    return std::nullopt;
}

std::optional<FileUrl> optionalUrl(const json::Object& o, const char* key) {
    if (auto v = o.optional(s(key)))
        return v->toUrl();
    return std::nullopt;
}

std::optional<ApplicationRef> optionalApp(const json::Object& o, const char* key) {
    if (auto v = o.optional(s(key)))
        return decodeApplicationRef(*v);
    return std::nullopt;
}

QUuid idOrNew(const json::Object& o) {
    if (auto v = o.optional(s("id")))
        return v->toUuid();
    return QUuid::createUuid();
}

[[noreturn]] void unknownTag(const json::Object& o, const char* typeName, const QString& tag) {
    o.required(s("type")).throwCorrupted(QStringLiteral("Unknown %1 type '%2'").arg(s(typeName), tag));
}

} // namespace

ApplicationRef decodeApplicationRef(const json::Value& value) {
    const json::Object o = value.toObject();
    const QString tag = o.required(s("type")).toString();
    if (tag == QLatin1String("bundleIdentifier"))
        return ApplicationRef::bundleIdentifier(o.required(s("value")).toString());
    if (tag == QLatin1String("path"))
        return ApplicationRef::path(o.required(s("value")).toUrl());
    if (tag == QLatin1String("name"))
        return ApplicationRef::name(o.required(s("value")).toString());
    unknownTag(o, "ApplicationRef", tag);
}

Condition decodeCondition(const json::Value& value) {
    const json::Object o = value.toObject();
    const QString tag = o.required(s("type")).toString();
    if (tag == QLatin1String("port"))
        return {Condition::Port{o.required(s("port")).toInt64()}};
    if (tag == QLatin1String("commandSucceeds"))
        return {Condition::CommandSucceeds{o.required(s("command")).toString()}};
    if (tag == QLatin1String("appRunning"))
        return {Condition::AppRunning{o.required(s("bundleIdentifier")).toString()}};
    if (tag == QLatin1String("portFree"))
        return {Condition::PortFree{o.required(s("port")).toInt64()}};
    if (tag == QLatin1String("appNotRunning"))
        return {Condition::AppNotRunning{o.required(s("bundleIdentifier")).toString()}};
    if (tag == QLatin1String("pathExists"))
        return {Condition::PathExists{o.required(s("path")).toUrl()}};
    if (tag == QLatin1String("pathMissing"))
        return {Condition::PathMissing{o.required(s("path")).toUrl()}};
    if (tag == QLatin1String("repoClean"))
        return {Condition::RepoClean{o.required(s("path")).toUrl()}};
    unknownTag(o, "Condition", tag);
}

StepKind decodeKind(const json::Value& value) {
    const json::Object o = value.toObject();
    const QString tag = o.required(s("type")).toString();
    if (tag == QLatin1String("openApp")) {
        kind::OpenApp k{decodeApplicationRef(o.required(s("application"))), optionalUrl(o, "target"), {}};
        if (auto args = o.optional(s("args")))
            k.args = args->toStringList();
        return k;
    }
    if (tag == QLatin1String("openPath"))
        return kind::OpenPath{o.required(s("path")).toUrl()};
    if (tag == QLatin1String("revealInFinder"))
        return kind::RevealInFinder{o.required(s("path")).toUrl()};
    if (tag == QLatin1String("openURL")) {
        FileUrl url = o.required(s("url")).toUrl();
        return kind::OpenURL{url, optionalApp(o, "browser")};
    }
    if (tag == QLatin1String("runShortcut"))
        return kind::RunShortcut{o.required(s("name")).toString()};
    if (tag == QLatin1String("openLatest")) {
        FileUrl folder = o.required(s("folder")).toUrl();
        QString pattern = o.required(s("pattern")).toString();
        return kind::OpenLatest{folder, pattern, optionalApp(o, "application")};
    }
    if (tag == QLatin1String("quitApps")) {
        const json::Array apps = o.required(s("applications")).toArray();
        return kind::QuitApps{apps.map([](const json::Value& v) { return decodeApplicationRef(v); })};
    }
    if (tag == QLatin1String("setAudio")) {
        kind::SetAudio k{optionalString(o, "output"), optionalString(o, "input"), std::nullopt};
        if (auto rate = o.optional(s("sampleRate")))
            k.sampleRate = rate->toDouble();
        return k;
    }
    if (tag == QLatin1String("runCommand")) {
        QString script = o.required(s("script")).toString();
        return kind::RunCommand{script, optionalUrl(o, "cwd")};
    }
    if (tag == QLatin1String("runInTerminal")) {
        QString script = o.required(s("script")).toString();
        std::optional<FileUrl> cwd = optionalUrl(o, "cwd");
        return kind::RunInTerminal{script, cwd, optionalApp(o, "terminal")};
    }
    if (tag == QLatin1String("waitFor")) {
        Condition condition = decodeCondition(o.required(s("condition")));
        double timeout = 60;
        if (auto t = o.optional(s("timeout")))
            timeout = t->toDouble();
        return kind::WaitFor{condition, timeout};
    }
    if (tag == QLatin1String("delay"))
        return kind::Delay{o.required(s("seconds")).toDouble()};
    unknownTag(o, "Step.Kind", tag);
}

KeyCombo decodeKeyCombo(const json::Value& value) {
    const json::Object o = value.toObject();
    KeyCombo combo;
    combo.keyCode = o.required(s("keyCode")).toUInt32();
    combo.modifiers = o.required(s("modifiers")).toUInt32();
    return combo;
}

WindowFrame decodeWindowFrame(const json::Value& value) {
    const json::Object o = value.toObject();
    WindowFrame f;
    f.x = o.required(s("x")).toDouble();
    f.y = o.required(s("y")).toDouble();
    f.width = o.required(s("width")).toDouble();
    f.height = o.required(s("height")).toDouble();
    return f;
}

Step decodeStep(const json::Value& value) {
    const json::Object o = value.toObject();
    Step step;
    step.id = idOrNew(o);
    if (auto enabled = o.optional(s("enabled")))
        step.enabled = enabled->toBool();
    step.kind = decodeKind(o.required(s("kind")));
    if (auto onClose = o.optional(s("onClose"))) {
        auto action = Step::closeActionFromRaw(onClose->toString());
        if (!action)
            onClose->throwCorrupted(
                QStringLiteral("Cannot initialize CloseAction from invalid String value %1")
                    .arg(onClose->toString()));
        step.onClose = action;
    }
    if (auto onlyIf = o.optional(s("onlyIf")))
        step.onlyIf = decodeCondition(*onlyIf);
    if (auto frame = o.optional(s("windowFrame")))
        step.windowFrame = decodeWindowFrame(*frame);
    return step;
}

Workspace decodeWorkspace(const json::Value& value) {
    const json::Object o = value.toObject();
    Workspace w;
    w.id = idOrNew(o);
    w.name = o.required(s("name")).toString();
    w.symbol = optionalString(o, "symbol");
    if (auto steps = o.optional(s("steps")))
        w.steps = steps->toArray().map([](const json::Value& v) { return decodeStep(v); });
    w.closeCommand = optionalString(o, "closeCommand");
    if (auto hotKey = o.optional(s("hotKey")))
        w.hotKey = decodeKeyCombo(*hotKey);
    if (auto keepAwake = o.optional(s("keepAwake")))
        w.keepAwake = keepAwake->toBool();
    w.color = optionalString(o, "color");
    return w;
}

QList<Workspace> decodeWorkspaces(const json::Value& value) {
    return value.toArray().map([](const json::Value& v) { return decodeWorkspace(v); });
}

QJsonObject encode(const ApplicationRef& ref) {
    static const char* tags[] = {"bundleIdentifier", "path", "name"};
    return QJsonObject{{s("type"), s(tags[static_cast<int>(ref.type)])},
                       {s("value"), ref.type == ApplicationRef::Type::Path ? ref.url.text() : ref.value}};
}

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
                putUrl("target", c.target);
                if (!c.args.isEmpty())
                    o.insert(s("args"), QJsonArray::fromStringList(c.args));
            } else if constexpr (std::is_same_v<T, kind::OpenPath> ||
                                 std::is_same_v<T, kind::RevealInFinder>) {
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
    QJsonObject o{{s("id"), uuidText(step.id)}, {s("enabled"), step.enabled}, {s("kind"), encode(step.kind)}};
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
    QJsonObject o{{s("id"), uuidText(w.id)}, {s("name"), w.name}, {s("steps"), steps}};
    if (w.symbol)
        o.insert(s("symbol"), *w.symbol);
    if (w.closeCommand)
        o.insert(s("closeCommand"), *w.closeCommand);
    if (w.hotKey)
        o.insert(s("hotKey"), encode(*w.hotKey));
    if (w.keepAwake)
        o.insert(s("keepAwake"), *w.keepAwake);
    if (w.color)
        o.insert(s("color"), *w.color);
    return o;
}

QJsonArray encode(const QList<Workspace>& workspaces) {
    QJsonArray a;
    for (const Workspace& w : workspaces)
        a.append(encode(w));
    return a;
}

} // namespace tovik::coding
