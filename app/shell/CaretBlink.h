#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace tovik {

// The text caret blinks for a while after the person last typed, clicked or moved the focus,
// then stays lit, as desktops do: a caret that blinks for ever redraws its window twice a
// second for as long as the window shows, although nobody uses it.
class CaretBlink final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultBlinking{10'000};

    // Applies to the whole application from now on; `blinking` is how long the caret blinks
    // after the last key, click or focus.
    explicit CaretBlink(std::chrono::milliseconds blinking = defaultBlinking, QObject* parent = nullptr);
    ~CaretBlink() override;

    bool isBlinking() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBlinking(bool blinking);

    int m_flashTime = 0;
    QTimer m_stop;
};

} // namespace tovik
