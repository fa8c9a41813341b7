#pragma once

#include <QString>

namespace tovik::platform {

// What a change of the login item came to.
struct LoginItemResult {
    bool succeeded = true;
    // Why it failed, as the system put it; empty on success.
    QString reason;

    static LoginItemResult success() { return {}; }
    static LoginItemResult failure(QString reason) { return {false, std::move(reason)}; }
};

// Whether the application opens when the person logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual bool isEnabled() const = 0;
    virtual LoginItemResult registerItem() = 0;
    virtual LoginItemResult unregisterItem() = 0;
};

// Where nothing starts programs at login.
class NoLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return false; }
    LoginItemResult registerItem() override {
        return LoginItemResult::failure(QStringLiteral("This desktop starts nothing at login."));
    }
    LoginItemResult unregisterItem() override { return LoginItemResult::success(); }
};

// Kept in memory; the test decides whether changes fail.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    LoginItemResult registerItem() override { return change(true); }
    LoginItemResult unregisterItem() override { return change(false); }

    bool enabled = false;
    // Every change fails with this reason while it is not empty.
    QString failureReason;
    int changes = 0;

private:
    LoginItemResult change(bool on) {
        ++changes;
        if (!failureReason.isEmpty())
            return LoginItemResult::failure(failureReason);
        enabled = on;
        return LoginItemResult::success();
    }
};

} // namespace tovik::platform
