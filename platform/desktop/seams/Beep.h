#pragma once

namespace tovik::platform {

// The short alert sound for a refused key or an impossible request.
class Beep {
public:
    virtual ~Beep() = default;
    virtual void beep() = 0;
};

// The display's bell through Qt; needs a QApplication.
class QtBeep final : public Beep {
public:
    void beep() override;
};

class FakeBeep final : public Beep {
public:
    void beep() override { ++count; }

    int count = 0;
};

} // namespace tovik::platform
