#include "platform/controls/Animation.h"

#include <QFileInfo>
#include <QMovie>

namespace ctl {

Animation::Animation(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

Animation::~Animation()
{
    Close();
}

bool Animation::Open(const QString &path)
{
    Close();
    if (!QFileInfo(path).isFile())
        return false;
    auto *movie = new QMovie(path, QByteArray(), this);
    if (!movie->isValid() || movie->frameCount() == 0) {
        delete movie;
        return false;
    }
    m_movie = movie;
    connect(m_movie, &QMovie::frameChanged, this, [this] { ++m_framesShown; });
    setMovie(m_movie);
    m_movie->jumpToFrame(0);
    return true;
}

void Animation::Play()
{
    if (!m_movie)
        return;
    m_framesShown = 0;
    m_movie->start();
}

void Animation::Stop()
{
    if (m_movie)
        m_movie->setPaused(true);
}

void Animation::Close()
{
    if (!m_movie)
        return;
    m_movie->stop();
    setMovie(nullptr);
    delete m_movie;
    m_movie = nullptr;
    clear();
}

bool Animation::IsPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

} // namespace ctl
