#pragma once

#include "Models/IdealBlock.h"
#include "Services/LocalStorage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The ideal week: its stored blocks and the list chosen for new task blocks. The task column
// writes the chosen list's colour and identifier; the mapping of colours to lists and the
// creation of task blocks come with the time-blocking screens.
class IdealWeekViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Empty when no list is chosen.
    Q_PROPERTY(QString selectedColor READ selectedColorText WRITE setSelectedColor NOTIFY
            selectedColorChanged)
    Q_PROPERTY(QString selectedTaskListId READ selectedTaskListIdText WRITE setSelectedTaskListId
            NOTIFY selectedTaskListIdChanged)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY idealBlocksChanged)

public:
    explicit IdealWeekViewModel(QObject *parent = nullptr);

    const std::optional<QString> &selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const std::optional<QString> &color);
    const std::optional<QUuid> &selectedTaskListId() const { return m_selectedTaskListId; }
    void setSelectedTaskListId(const std::optional<QUuid> &id);
    const QList<IdealBlock> &idealBlocks() const { return m_idealBlocks; }
    int blockCount() const { return int(m_idealBlocks.size()); }

    void loadIdealBlocks();

Q_SIGNALS:
    void selectedColorChanged();
    void selectedTaskListIdChanged();
    void idealBlocksChanged();

private:
    QString selectedColorText() const { return m_selectedColor.value_or(QString()); }
    void setSelectedColor(const QString &color);
    QString selectedTaskListIdText() const;
    // A text that is not a UUID clears the choice.
    void setSelectedTaskListId(const QString &id);

    std::optional<QString> m_selectedColor;
    std::optional<QUuid> m_selectedTaskListId;
    QList<IdealBlock> m_idealBlocks;
    LocalStorage m_localStorage;
};
