/*
 * Builds the POST request that opens an account page. url joins the configured host and a page
 * path. body form-encodes the partner code, the account id and the domain as CP949. request adds
 * the form content type to these.
 */
#include "XroshotAccountPage.h"

#include "Cp949.h"
#include "SystemSettings.h"
#include "XroshotLibrary.h"

namespace {
// For example, "a b&" becomes "a+b%26": the blank is left unescaped by toPercentEncoding and then
// turned into "+".
QByteArray formValue(const QString& value)
{
    // Form encoding of the CP949 bytes, as the service reads every text: a blank is "+",
    // everything but the unreserved characters is escaped.
    return Cp949::encode(value).toPercentEncoding(" ").replace(' ', '+');
}
} // namespace

QString XroshotAccountPage::webHost()
{
    return SystemSettings::value(QStringLiteral("XroshotWebHost")).trimmed();
}

QString XroshotAccountPage::partnerCode()
{
    return SystemSettings::value(QStringLiteral("XroshotPartnerCode")).trimmed();
}

QUrl XroshotAccountPage::url(const QString& path)
{
    QString base = webHost();
    if (!base.contains(QLatin1String("://"))) base.prepend(QStringLiteral("http://"));
    // Page paths begin with "/", so trailing slashes are dropped to avoid "//".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path);
}

QByteArray XroshotAccountPage::body(const QString& partner, const QString& id, const QString& domain)
{
    // The blank put before the partner code reaches the body as a leading "+".
    return "code=" + formValue(QStringLiteral(" ") + partner) + "&userid=" + formValue(id) +
           "&domain=" + formValue(domain);
}

WebRequest XroshotAccountPage::request(const QString& path, const QString& id)
{
    WebRequest r;
    r.url = url(path);
    r.post = true;
    r.headers.append({QByteArrayLiteral("Content-Type"), contentType()});
    r.body = body(partnerCode(), id, XroshotLibrary::domain());
    return r;
}
