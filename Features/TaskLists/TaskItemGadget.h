#pragma once

#include "Models/TaskItem.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A task as a QML value: the held record itself (shared, not encoded), so a view that hands it
// back loses nothing it did not edit. Views read its fields; every change is made in C++ (the
// list's view model, the editor and row models), from the record it holds now.
class TaskItemGadget
{
    Q_GADGET
    QML_VALUE_TYPE(taskItemGadget)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString listId READ listId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant description READ description CONSTANT)
    Q_PROPERTY(QDateTime dueDate READ dueDate CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString priority READ priority CONSTANT)
    Q_PROPERTY(bool isImportant READ isImportant CONSTANT)
    Q_PROPERTY(bool isCompleted READ isCompleted CONSTANT)
    Q_PROPERTY(QStringList tagIds READ tagIds CONSTANT)
    // Definition name -> display text.
    Q_PROPERTY(QVariantMap properties READ properties CONSTANT)
    Q_PROPERTY(qint64 position READ position CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt CONSTANT)
    // "" when the task holds no sub-list.
    Q_PROPERTY(QString childListId READ childListId CONSTANT)
    Q_PROPERTY(QString childListColorHex READ childListColorHex CONSTANT)

public:
    TaskItemGadget() = default;
    explicit TaskItemGadget(TaskItem task) : m_task(std::move(task)), m_valid(true) { }

    // The way C++ hands a task to QML, and gets it back.
    static QVariant toVariant(const TaskItem &task);
    static std::optional<TaskItem> fromVariant(const QVariant &value);

    // The task with the given fields replaced, each read as its own type: "title", "description",
    // "dueDate" (a date-time, or seconds since 2001), "priority" and "status" (raw values),
    // "isImportant", "position", "tags" (id texts), "childListId", "childListColorHex". A null
    // value removes an optional field. Every other field stays as it is. None when a key is not
    // one of these, a value has the wrong kind, or "id" names another task.
    static std::optional<TaskItem> edited(TaskItem task, const QVariantMap &changes);

    const TaskItem &task() const { return m_task; }

    bool isValid() const { return m_valid; }
    QString id() const;
    QString listId() const;
    QString title() const { return m_task.title; }
    // The text, or undefined when the task has none.
    QVariant description() const;
    // Invalid when the task has none.
    QDateTime dueDate() const;
    QString status() const;
    QString priority() const;
    bool isImportant() const { return m_task.isImportant; }
    bool isCompleted() const { return m_task.status == TaskStatus::completed; }
    QStringList tagIds() const;
    QVariantMap properties() const;
    qint64 position() const { return m_task.position; }
    QDateTime createdAt() const;
    QDateTime updatedAt() const;
    QString childListId() const;
    QString childListColorHex() const { return m_task.childListColorHex.value_or(QString()); }

    bool operator==(const TaskItemGadget &) const = default;

private:
    TaskItem m_task;
    bool m_valid = false;
};

Q_DECLARE_METATYPE(TaskItemGadget)
