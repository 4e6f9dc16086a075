#pragma once

// Small services of the user interface: the beep, the event pump and the
// mouse pointer.

namespace rt {

// Sounds the bell. Beeps are counted, so a test can tell that one sounded.
void Beep();
// Counts times beeps that fall together (statements run in one go) and
// sounds the bell once for them, as the ear would hear them anyway.
void Beep(int times);
int BeepCount();

// Processes pending window events, user input included, so long loops keep
// the windows painting. A call made while events are already being pumped
// returns at once, so a handler run by the pump cannot pump again beneath it.
void DoEvents();
// True while DoEvents pumps: a command beneath it is still running.
bool PumpingEvents();

// Waits the given number of seconds while window events run (paints,
// resizes, clicks), as a drawing animation between its steps. Beneath a
// running pump, where events may not be pumped again, it only waits.
void Pause(double seconds);

enum class MousePointer { Default, Hourglass };

// The program-wide mouse pointer: the hourglass stays until it is set back.
void SetMousePointer(MousePointer pointer);
MousePointer GetMousePointer();

// Shows the hourglass for its lifetime and then puts back the pointer that
// was there before.
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard &) = delete;
    HourglassGuard &operator=(const HourglassGuard &) = delete;

private:
    MousePointer m_previous;
};

} // namespace rt
