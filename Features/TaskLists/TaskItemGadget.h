#pragma once

#include "Models/TaskItem.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A task as a QML value: views pass it around whole and read a few fields; every change is
// made in C++ (editor and row models), which keep the full record.
class TaskItemGadget
{
    Q_GADGET
    QML_VALUE_TYPE(taskItemGadget)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString listId READ listId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant description READ description CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString priority READ priority CONSTANT)
    Q_PROPERTY(bool isImportant READ isImportant CONSTANT)
    Q_PROPERTY(QStringList tagIds READ tagIds CONSTANT)
    Q_PROPERTY(qint64 position READ position CONSTANT)

public:
    TaskItemGadget() = default;
    explicit TaskItemGadget(TaskItem task) : m_task(std::move(task)), m_valid(true) { }

    // The way C++ hands a task to QML, and gets it back.
    static QVariant toVariant(const TaskItem &task);
    static std::optional<TaskItem> fromVariant(const QVariant &value);

    const TaskItem &task() const { return m_task; }

    bool isValid() const { return m_valid; }
    QString id() const;
    QString listId() const;
    QString title() const { return m_task.title; }
    // The text, or undefined when the task has none.
    QVariant description() const;
    QString status() const;
    QString priority() const;
    bool isImportant() const { return m_task.isImportant; }
    QStringList tagIds() const;
    qint64 position() const { return m_task.position; }

    bool operator==(const TaskItemGadget &) const = default;

private:
    TaskItem m_task;
    bool m_valid = false;
};

Q_DECLARE_METATYPE(TaskItemGadget)
