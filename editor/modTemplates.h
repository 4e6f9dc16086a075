#pragma once

#include <QString>
#include <QStringList>

// Skeletons of DDL statements with [placeholders] for the user to replace,
// the insert script, and the server-side script page that shows one query's
// rows as a table.
// They only assemble text: the names and the statement go in unchanged.
namespace modTemplates {

QString NewTableTemplate(const QString &strName);
QString ModifyTableTemplate(const QString &strName);
QString NewViewTemplate(const QString &strName);


// The page that opens strConn, runs strSQL and writes its rows as an HTML
// table with alternating row colours. The connection string's password is
// written as kPasswordPlaceholder: the page is saved to a file.
QString BuildASPPage(const QString &strConn, const QString &strSQL);
inline const QString kPasswordPlaceholder = QStringLiteral("[password]");

// The product's web address in the page's credit line.
inline const QString kProductSite = QStringLiteral("https://quarrywell.org/");

} // namespace modTemplates
