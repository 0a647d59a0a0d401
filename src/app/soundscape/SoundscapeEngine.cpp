#include "app/soundscape/SoundscapeEngine.h"

std::shared_ptr<SoundscapeEngine> SoundscapeEngine::shared()
{
    static const auto engine = std::make_shared<SoundscapeEngine>();
    return engine;
}
