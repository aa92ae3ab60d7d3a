#pragma once

// The start-up work that follows the window: the sound events, the interface sheet and the title come first,
// then the world shaders, the engine's shaders, the other three interface sheets and the particle sheet. The
// window shows the framework's logo as soon as it is open, and the loading runs while the logos play: from
// the second frame on, before each frame, steps run until a few tens of milliseconds have gone (at least one
// step), so no frame of the logos is long enough to slow their clock (the frame time is clamped at 0.1 s).
// The title is ready when the splash ends; what only the other scenes need follows while the title shows.
// A scene asked for before its content has loaded finishes it at once (the scene manager's preparation): the
// title its own part, every other scene all of it. Runs as the handler attached to the engine's application
// handler, from Start until it is done or Stop. Main thread only.

#include "moravel/application/mv_application_handler_interface.h"

#include <cstddef>

namespace Vantorra
{

class StartupLoader : public Moravel::Application::ApplicationHandlerInterface
{
public:
    StartupLoader();
    ~StartupLoader() override;

    // The pictures of the splash, the title and the shared sheets, decoded on another core while the window
    // opens and the first frames play (mvi_image_prefetch.h). Called before the window opens.
    static void PrefetchPictures();

    // Attaches the loader and installs the preparation.
    void Start();
    // Detaches it; what was decoded ahead and not taken is forgotten.
    void Stop();
    // Steps before each frame; the first frame comes without one.
    void OnRealtimeUpdate() override;
    // Runs every step that is left: what a scene other than the title needs.
    void FinishContent();
    // Runs the steps that are left of the title's part.
    void FinishTitleContent();
    bool IsContentLoaded() const;
    bool IsTitleContentLoaded() const;
    bool IsAttached() const;

private:
    void RunStep();

    std::size_t mNextStep;
    unsigned mFramesSeen;
};

} // namespace Vantorra
