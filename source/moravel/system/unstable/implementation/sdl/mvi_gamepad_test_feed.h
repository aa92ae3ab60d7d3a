#pragma once

// A hook for end-to-end checks: when the environment variable VANTORRA_TEST_GAMEPAD names a file or a
// named pipe, every update reads the lines written to it since and plays them on a virtual pad. Without
// the variable nothing is opened and nothing is read. One command a line:
//   attach standard NAME                       a pad of the standard layout
//   attach standard-of VENDOR PRODUCT NAME     the same of a maker and product (in hex), for its family
//   attach raw AXES BUTTONS HATS VENDOR PRODUCT NAME   raw numbers (vendor and product in hex)
//   mapping LINE                               a mapping line of the database's text format, taken as a line of
//                                              SDL_GAMECONTROLLERCONFIG is (mvi_gamepad_mappings.h)
//   button A|B|...|NUMBER 0|1                  a standard button by its name, or a raw button number
//   axis LEFTX|...|NUMBER VALUE                a standard axis by its name, or a raw axis (-32768..32767);
//                                              a named trigger takes 0 (let go) to 32767 (pressed fully)
//   hat NUMBER VALUE                           a hat (1 up, 2 right, 4 down, 8 left)
//   detach                                     pulls the pad out
// Lines starting with "#" are skipped; a line that is none of these is logged.

namespace mvImplementation
{

void StartGamepadTestFeed();
void PumpGamepadTestFeed();
void StopGamepadTestFeed();

} // namespace mvImplementation
