#pragma once

// Keeps the user's input (keys, clicks, the wheel) back while the program
// waits for work it cannot leave half done: a call to the recordset server,
// a script's run. Nothing is lost: when the last hold ends, what waited is
// delivered in the order it came, ahead of anything posted since.

#include <functional>

class QObject;

namespace rt {

class InputHold {
public:
    enum class What {
        AllInput, // a wait the user cannot act on, but to cancel it
        Keys,     // a long command that lets the user click (to close its window) between its steps
    };
    explicit InputHold(What what = What::AllInput);
    ~InputHold();
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    // True while any hold lives.
    static bool active();

    // Input for target and its children passes a hold: a window that offers
    // to stop the wait. Passing ends when target is destroyed.
    static void letThrough(QObject *target);
    // Also passes whatever passage says yes to (a question the program
    // asks meanwhile); set by the window layer.
    static void setPassage(std::function<bool(QObject *receiver)> passage);

private:
    What m_what;
};

} // namespace rt
