#pragma once

// Drives the interface the way the window does: key and pointer changes go into the platform's
// keyboard and mouse state between frames, and each frame polls the input actions and runs the
// interface update, then rolls the state over as the next loop pass begins. It also leaves the
// process-wide interface state (focus, text input, keys, pointer) clean for the next test.

#include "moravel/application/mv_input.h"
#include "moravel/express/interface/mvx_interface_input.h"
#include "moravel/game/mv_input_action.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace VantorraTest
{

class InterfaceDriver
{
public:
    InterfaceDriver()
    {
        namespace Input = Moravel::Application::Input;
        Input::UpdateInputState();
        Input::ClearInputState();
        Input::OnMouseMove(0, 0);
        Input::UpdateInputState();
        MoravelExpress::Interface::Unstable::SetFocusedElement(nullptr);
        MoravelExpress::Interface::Unstable::SetTextInputEnabled(false);
    }
    ~InterfaceDriver()
    {
        Moravel::Application::Input::ClearInputState();
        Moravel::Application::Input::OnMouseMove(0, 0);
        MoravelExpress::Interface::Unstable::SetFocusedElement(nullptr);
        MoravelExpress::Interface::Unstable::SetTextInputEnabled(false);
    }
    InterfaceDriver(const InterfaceDriver&) = delete;
    InterfaceDriver& operator=(const InterfaceDriver&) = delete;

    void Down(const Moravel::Application::Key& key) { Moravel::Application::Input::SetKeyDown(key); }
    void Up(const Moravel::Application::Key& key) { Moravel::Application::Input::SetKeyUp(key); }
    void MovePointer(int x, int y) { Moravel::Application::Input::OnMouseMove(x, y); }

    // Only the input update, for tests that read the queue themselves.
    void PollFrame()
    {
        mvImplementation::UpdateInputActions(kFrameSeconds);
        input.Update();
        Moravel::Application::Input::UpdateInputState();
    }

    void Frame(MoravelExpress::Interface::Unstable::Element& root)
    {
        mvImplementation::UpdateInputActions(kFrameSeconds);
        MoravelExpress::Interface::Unstable::UpdateInterface(root, input);
        Moravel::Application::Input::UpdateInputState();
    }

    // A key pressed in one frame and let go in the next.
    void Tap(const Moravel::Application::Key& key, MoravelExpress::Interface::Unstable::Element& root)
    {
        Down(key);
        Frame(root);
        Up(key);
        Frame(root);
    }

    void PressPointer(MoravelExpress::Interface::Unstable::Element& root)
    {
        Down(Moravel::Application::LeftMouse);
        Frame(root);
    }

    void ReleasePointer(MoravelExpress::Interface::Unstable::Element& root)
    {
        Up(Moravel::Application::LeftMouse);
        Frame(root);
    }

    void MoveTo(int x, int y, MoravelExpress::Interface::Unstable::Element& root)
    {
        MovePointer(x, y);
        Frame(root);
    }

    // Move there, press and release, one frame each.
    void Click(int x, int y, MoravelExpress::Interface::Unstable::Element& root)
    {
        MoveTo(x, y, root);
        PressPointer(root);
        ReleasePointer(root);
    }

    static constexpr float kFrameSeconds = 0.016f;

    MoravelExpress::Interface::Unstable::InterfaceInput input;

private:
    // Any report the test did not ask for fails it.
    ThrowOnErrorScope mThrowing;
};

} // namespace VantorraTest
