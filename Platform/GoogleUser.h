#pragma once

#include "Utilities/Date.h"

#include <QString>
#include <QStringList>

#include <optional>

// The signed-in Google user as the sign-in client hands it out: the current access token and
// when it expires, the scopes Google granted and the profile from the userinfo endpoint.
// The refresh token stays inside the sign-in client and its keychain item.
struct GoogleUser
{
    struct Profile
    {
        QString email;
        QString name;
    };

    QString accessToken;
    std::optional<Date> expirationDate;
    std::optional<QStringList> grantedScopes;
    std::optional<Profile> profile;
};
