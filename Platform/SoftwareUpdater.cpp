/*
 * Asks a web feed whether a newer build exists and hands the answer to a delegate. The address
 * comes from the settings on each check, one GET fetches the feed, and the reply handler validates
 * the JSON before comparing build numbers as integers. Failures go through one helper that tells
 * the delegate first and then signals the end of the check.
 */
#include "Platform/SoftwareUpdater.h"

#include "Utilities/AppPaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

namespace {
constexpr int feedTimeoutMilliseconds = 30000;
constexpr qint64 largestFeedBytes = 64 * 1024;
} // namespace

QString SoftwareUpdater::frameworkIdentifier()
{
    return AppPaths::bundleIdentifier() + u'.' + frameworkName();
}

SoftwareUpdater::SoftwareUpdater(SoftwareUpdaterDelegate *delegate, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_network(new QNetworkAccessManager(this)),
      m_currentBuild(QStringLiteral(TOVRELA_BUILD_NUMBER))
{ }

void SoftwareUpdater::abort(int code, const QString &description)
{
    if (m_delegate)
        m_delegate->didAbortWithError({frameworkIdentifier(), code, description});
    emit checkFinished();
}

void SoftwareUpdater::checkForUpdates()
{
    const QUrl feed(QSettings().value(feedUrlSettingsKey()).toString(), QUrl::StrictMode);
    // An unset address becomes an empty, invalid URL and ends here, so checkFinished can fire
    // before this method returns.
    if (!feed.isValid()
        || (feed.scheme() != QLatin1String("https") && feed.scheme() != QLatin1String("http"))) {
        abort(1, QStringLiteral("No valid update feed address is set."));
        return;
    }
    QNetworkRequest request(feed);
    request.setTransferTimeout(feedTimeoutMilliseconds);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    QPointer<SoftwareUpdater> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply] {
        reply->deleteLater();
        if (!self)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            self->abort(2, reply->errorString());
            return;
        }
        // One byte above the limit is enough to recognise an oversized feed: 65537 bytes read
        // means too large, without loading the rest.
        const QByteArray body = reply->read(largestFeedBytes + 1);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        const QJsonObject object = document.object();
        const QString version = object.value(QLatin1String("version")).toString();
        const QString build = object.value(QLatin1String("build")).toString();
        bool buildIsNumber = false;
        // Builds compare as numbers, since as text "10" would sort before "9".
        const qlonglong offered = build.toLongLong(&buildIsNumber);
        if (body.size() > largestFeedBytes || parseError.error != QJsonParseError::NoError
            || !document.isObject() || version.isEmpty() || !buildIsNumber) {
            self->abort(3, QStringLiteral("The update feed could not be read."));
            return;
        }
        bool currentIsNumber = false;
        const qlonglong current = self->m_currentBuild.toLongLong(&currentIsNumber);
        if (self->m_delegate) {
            // A running build that is no number cannot be compared, so the offered one counts as
            // an update. Equal builds do not.
            if (!currentIsNumber || offered > current)
                self->m_delegate->didFindValidUpdate({version, build});
            else
                self->m_delegate->didNotFindUpdate();
        }
        emit self->checkFinished();
    });
}
