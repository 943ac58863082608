#pragma once

#include <QObject>

class QQmlEngine;

// The Qt Quick Test setup object: registers the fixture view models QML tests are built with
// and fails the run on any QML warning.
class QmlTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();
};
