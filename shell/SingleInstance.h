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

    // True when this process now holds the lock (or already held it); false
    // when another running instance holds it.
    bool Acquire();
    static QString LockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
