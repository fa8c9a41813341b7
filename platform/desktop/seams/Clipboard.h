#pragma once

#include <QString>

namespace tovik::platform {

// The desktop's clipboard, for text.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

// The application's clipboard through Qt; needs a QGuiApplication.
class QtClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};

class FakeClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { contents = text; }
    QString text() const override { return contents; }

    QString contents;
};

} // namespace tovik::platform
