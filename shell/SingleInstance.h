#pragma once

#include <QString>
#include <memory>

class QLockFile;

// One running program per user: the first instance holds a lock file in the
// user's data folder for its whole run; a lock left by a program that died
// is taken over.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();

    enum class Outcome {
        Acquired,        // this process holds the lock (or already held it)
        RunningElsewhere, // another running instance holds it
        Failed,          // the lock could not be taken at all; see ErrorText()
    };
    Outcome Acquire();
    // Why the last Acquire failed, in words for the user.
    QString ErrorText() const { return m_error; }
    static QString LockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
};
