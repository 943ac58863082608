#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ClockTimer;

// What the main window reads to choose between the loading screen and the main content, until
// the composition root that preloads the view models takes over these three properties.
class StartupState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double loadingProgress READ loadingProgress WRITE setLoadingProgress NOTIFY
            loadingProgressChanged)
    Q_PROPERTY(QString loadingMessage READ loadingMessage WRITE setLoadingMessage NOTIFY
            loadingMessageChanged)

public:
    explicit StartupState(QObject *parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);
    double loadingProgress() const { return m_loadingProgress; }
    // Clamped to 0...1.
    void setLoadingProgress(double progress);
    QString loadingMessage() const { return m_loadingMessage; }
    void setLoadingMessage(const QString &message);

    // Nothing is preloaded yet: shows "Ready!" at full progress and leaves the loading screen
    // 0.2 seconds later, as a finished preload does.
    Q_INVOKABLE void finish();

Q_SIGNALS:
    void isLoadingChanged();
    void loadingProgressChanged();
    void loadingMessageChanged();

private:
    bool m_isLoading = true;
    double m_loadingProgress = 0.0;
    QString m_loadingMessage = QStringLiteral("Initializing...");
    ClockTimer *m_finishTimer = nullptr;
};
