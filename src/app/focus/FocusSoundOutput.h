#pragma once

#include "core/SoundMode.h"

#include <functional>

// What the focus operations ask of the focus sounds; the soundscape engine is the real one.
class FocusSoundOutput {
public:
    virtual ~FocusSoundOutput() = default;
    virtual void play(SoundMode sound) = 0;
    virtual void stop() = 0;
    virtual void setControl(float x, float y) = 0;
    // False while no audio output could be opened (the last try failed).
    virtual bool isOutputAvailable() const { return true; }
    // Called on the main thread whenever that answer changes.
    virtual void setAvailabilityHandler(std::function<void(bool)>) {}
};
