#pragma once

#include "WebView.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The Xroshot account pages ("정보 변경", "요금 조회", "결과 확인"): an HTTP POST of a form that
// names the partner, the account id and the service domain to a path on the account web host.
class XroshotAccountPage
{
public:
    static QString infoPath() { return QStringLiteral("/vazozor/htm/member/"); }
    static QString chargePath() { return QStringLiteral("/vazozor/htm/charge/"); }
    static QString resultPath() { return QStringLiteral("/vazozor/htm/result/"); }

    static QString webHost();
    static QString partnerCode();

    // "http://" + the account web host + path.
    static QUrl url(const QString& path);
    // The form body: code, userid and domain, each value URL-encoded. The code field keeps the
    // blank the service expects in front of the partner code.
    static QByteArray body(const QString& partner, const QString& id, const QString& domain);
    static QByteArray contentType() { return QByteArrayLiteral("application/x-www-form-urlencoded"); }
    // The POST request of a page for an account id, with the current settings.
    static WebRequest request(const QString& path, const QString& id);
};
