#pragma once

#include "app/focus/FocusSoundOutput.h"

#include <memory>

class SoundscapeEngine : public FocusSoundOutput {
public:
    static std::shared_ptr<SoundscapeEngine> shared();
    void play(SoundMode) override { }
    void stop() override { }
    void setControl(float, float) override { }
};
