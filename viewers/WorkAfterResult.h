#pragma once

// Work on a whole result (a sort, a save, a chart) asked for while its rows
// still arrive: held, then run in order once the result is complete, or
// dropped when it fails or is let go.

#include <functional>
#include <vector>

class QObject;

class WorkAfterResult {
public:
    // Runs work at once unless rows are arriving; then holds it.
    void whenComplete(bool arriving, std::function<void()> work);
    // The result ended: held work runs in order (complete) or is dropped.
    // Work may close the window `owner`: what follows it then stays undone.
    void end(bool complete, QObject *owner);

private:
    std::vector<std::function<void()>> m_waiting;
};
