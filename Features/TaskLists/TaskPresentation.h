#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Display texts views need without a model of their own.
class TaskPresentation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TaskPresentation(QObject *parent = nullptr);

    // The chips for a task (a taskItemGadget) and definitions given as maps with a "name"
    // (as TaskListGadget.propertyDefinitions gives them), in the given order.
    Q_INVOKABLE QStringList chipTexts(const QVariantList &definitions, const QVariant &task) const;
};
