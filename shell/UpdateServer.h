#pragma once

#include <QString>
#include <QUrl>

// The maker's web server: the page with the date of the latest patch, the
// patch, the suggestion and support pages. Its base address is the setting
// "UpdateServer" (https by default).
namespace updateserver {

// The build time stamp the posted patch date is compared with (month/day/year).
inline const QString kBuildTimeStamp = QStringLiteral("02/24/05 5:10 PM");

inline const QString kLastUpdatePage = QStringLiteral("/common/downloads/LastUpdate.asp");
inline const QString kPatchPage = QStringLiteral("/common/downloads/QW_patch.exe");
inline const QString kSuggestionPage = QStringLiteral("/Suggestions.asp");
inline const QString kSupportPage = QStringLiteral("/Support.asp");

// The base address, without a trailing "/".
QString BaseAddress();
// A page's address on the server.
QUrl PageUrl(const QString &path);

// The body of a small text page, read while the windows keep painting but
// take no input. Raises rt::Error when the page cannot be read: a network
// error, an answer other than success, a transfer not complete within the
// setting "UpdateTimeoutMs" (default kTransferTimeoutMs), a body above
// kLargestPage bytes, or an address that is not http or https.
QString ReadPage(const QUrl &url);

constexpr int kTransferTimeoutMs = 20000;
// A date page is a few bytes; anything much larger is not one.
constexpr qint64 kLargestPage = 4096;

} // namespace updateserver
