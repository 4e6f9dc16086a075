#include "shell/UpdateServer.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Settings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace updateserver {

namespace {

// The maker's site; the setting "UpdateServer" names the real one.
const QString kDefaultBaseAddress = QStringLiteral("https://www.quarrywell.example");

[[noreturn]] void cannotRead(const QUrl &url, const QString &why)
{
    throw rt::Error(rt::ErrorNumber::FileNotFound, why, url.toString());
}

int transferTimeoutMs()
{
    bool ok = false;
    const int ms = rt::GetSetting(QStringLiteral("UpdateTimeoutMs")).trimmed().toInt(&ok);
    return ok && ms > 0 ? ms : kTransferTimeoutMs;
}

} // namespace

QString BaseAddress()
{
    QString base = rt::GetSetting(QStringLiteral("UpdateServer"), kDefaultBaseAddress).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QUrl PageUrl(const QString &path)
{
    return QUrl(BaseAddress() + path);
}

QString ReadPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        cannotRead(url, QStringLiteral("The update server's address is not a web address."));
    // One read at a time: the wait below runs timers and network events.
    static bool reading = false;
    if (reading)
        cannotRead(url, QStringLiteral("The update server is being read already."));
    reading = true;

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs());
    QNetworkReply *reply = network.get(request);
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > kLargestPage) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The limit is on the whole transfer: a server that sends a byte now
    // and then never lets the transfer timeout above run out.
    const int limitMs = transferTimeoutMs();
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    if (!reply->isFinished()) {
        limit.start(limitMs);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    reading = false;

    const QByteArray body = reply->read(kLargestPage + 1);
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    if (tooLarge || body.size() > kLargestPage)
        cannotRead(url, QStringLiteral("The update page is too large."));
    if (timedOut)
        cannotRead(url, QStringLiteral("The update server did not send its page within %1 seconds.")
                            .arg(limitMs / 1000.0));
    if (error != QNetworkReply::NoError)
        cannotRead(url, errorText);
    if (status < 200 || status > 299)
        cannotRead(url, QStringLiteral("The update server answered %1.").arg(status));
    return QString::fromUtf8(body);
}

} // namespace updateserver
