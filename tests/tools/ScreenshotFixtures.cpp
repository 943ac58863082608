#include "tests/tools/ScreenshotFixtures.h"

#include "Features/TaskLists/TaskTableModel.h"
#include "tests/fakes/TaskFixtures.h"

#include <QLocale>
#include <QQmlEngine>

QVariantMap ScreenshotFixtures::prepare(const QString &viewName, QQmlEngine &engine)
{
    Q_UNUSED(engine);
    QVariantMap properties;
    if (viewName.startsWith(QLatin1String("Task")))
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (viewName == QLatin1String("TaskPropertyEditorView")) {
        // One property of every type, each holding a value, and a description with links.
        TaskFixtures fixtures;
        properties.insert(QStringLiteral("task"), fixtures.sampleTask());
        properties.insert(QStringLiteral("taskList"), fixtures.sampleList());
    }
    if (viewName == QLatin1String("TaskTableView")) {
        auto *fixtures = new TaskFixtures(this);
        auto *model = new TaskTableModel(this);
        model->setSource(qobject_cast<TaskTableSource *>(fixtures->tableSource()));
        properties.insert(QStringLiteral("tableModel"), QVariant::fromValue<QObject *>(model));
    }
    if (viewName == QLatin1String("Main"))
        properties.insert(QStringLiteral("visible"), true);
    if (viewName == QLatin1String("LoadingView")) {
        properties.insert(QStringLiteral("progress"), 0.5);
        properties.insert(QStringLiteral("message"), QStringLiteral("Loading task lists..."));
    }
    if (viewName == QLatin1String("SidebarView")) {
        // A chosen screen and a caption showing under the button the pointer rests on.
        properties.insert(QStringLiteral("selectedItem"), QStringLiteral("calendar"));
        properties.insert(QStringLiteral("hoveredItem"), QStringLiteral("tasklists"));
        properties.insert(QStringLiteral("tooltipItem"), QStringLiteral("tasklists"));
    }
    return properties;
}

int ScreenshotFixtures::settleMilliseconds(const QString &viewName) const
{
    Q_UNUSED(viewName);
    return 300;
}
