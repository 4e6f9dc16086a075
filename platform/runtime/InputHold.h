#pragma once

// Keeps the user's input (keys, clicks, the wheel) back while the program
// waits for work it cannot leave half done: a call to the recordset server,
// a script's run. Nothing held is lost: when the last hold ends, what waited
// is delivered in the order it came, ahead of anything posted since. What
// would run as a command later is sorted out as it comes (setSorter).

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

    // What becomes of one event a hold would keep.
    enum class Handling {
        Pass, // it goes on now (a question the program asks meanwhile)
        Hold, // it waits for the end of the hold, for receiver
        Drop, // it never arrives: it was refused, or acted on now
    };
    // Sorts the input that holds would keep; set by the window layer, which
    // knows which keys and clicks are commands. It may change receiver,
    // where a held event is to arrive. Without a sorter every such event is
    // held.
    using Sorter = std::function<Handling(QObject *&receiver, QEvent *event)>;
    static void setSorter(Sorter sorter);

private:
    What m_what;
};

} // namespace rt
