#pragma once

#include "core/SoundMode.h"

// What the focus operations ask of the focus sounds; the soundscape engine is the real one.
class FocusSoundOutput {
public:
    virtual ~FocusSoundOutput() = default;
    virtual void play(SoundMode sound) = 0;
    virtual void stop() = 0;
    virtual void setControl(float x, float y) = 0;
};
