#pragma once

namespace velmora {

// The short audible signal for an action that could not be done (an
// unreadable file).
class Bell {
public:
    virtual ~Bell() = default;
    virtual void beep() = 0;
};

// The X server's bell when the application runs on X11; silent elsewhere.
class SystemBell : public Bell {
public:
    void beep() override;
};

}  // namespace velmora
