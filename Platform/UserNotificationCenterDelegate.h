#pragma once

#include <QFlags>
#include <QVariantMap>

// The part of the program that decides how notifications show and hears about clicks.
class UserNotificationCenterDelegate
{
public:
    enum class PresentationOption { banner = 0x1, sound = 0x2, badge = 0x4 };
    Q_DECLARE_FLAGS(PresentationOptions, PresentationOption)

    virtual ~UserNotificationCenterDelegate() = default;
    // How a notification shows; without banner it is not shown.
    virtual PresentationOptions willPresent(const QVariantMap &userInfo) = 0;
    // The user clicked a notification; userInfo is what its request carried.
    virtual void didReceive(const QVariantMap &userInfo) = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(UserNotificationCenterDelegate::PresentationOptions)
