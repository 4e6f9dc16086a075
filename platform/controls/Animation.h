#pragma once

#include <QLabel>

class QMovie;

namespace ctl {

// Plays a short animated clip (a GIF file, whatever its name ends with).
class Animation : public QLabel {
    Q_OBJECT
public:
    explicit Animation(QWidget *parent = nullptr);
    ~Animation() override;

    // Loads a clip; false (and no picture) when the file is missing or not a clip.
    bool Open(const QString &path);
    void Play();
    void Stop();
    void Close();
    bool IsPlaying() const;
    // Frames shown since Play, for callers that wait on the clip.
    int FramesShown() const { return m_framesShown; }

private:
    QMovie *m_movie = nullptr;
    int m_framesShown = 0;
};

} // namespace ctl
