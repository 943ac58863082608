#pragma once

#include "Features/IdealWeek/IdealBlockCreationManager.h"
#include "Models/IdealBlock.h"
#include "Models/TaskList.h"
#include "Services/LocalStorage.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The colour-to-list map of time blocking: which list owns which colour, which palette colours
// no list uses yet, and the colour and list chosen for the next task block. Building the map
// repairs lists that share a colour (every list after the first gets a free palette colour and
// is saved). It also keeps the ideal week's own blocks under the setting "idealBlocks".
//
// Colours are compared exactly as stored, with no case folding: "#78b9e6" is not the palette's
// "#78B9E6".
class IdealWeekViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Empty when no colour is chosen.
    Q_PROPERTY(QString selectedColor READ selectedColorText WRITE setSelectedColor NOTIFY
            selectedColorChanged)
    Q_PROPERTY(QString selectedTaskListId READ selectedTaskListIdText WRITE setSelectedTaskListId
            NOTIFY selectedTaskListIdChanged)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY idealBlocksChanged)
    // The ideal week's blocks as maps: id, title, startTime and endTime (date-times), colorHex,
    // taskListId.
    Q_PROPERTY(QVariantList blocks READ blockEntries NOTIFY idealBlocksChanged)
    // Palette colours no list uses, in palette order.
    Q_PROPERTY(QStringList availableColors READ availableColors NOTIFY colorsChanged)
    // The lists and their colours for the colour picker, by name (maps: color, name, id).
    Q_PROPERTY(QVariantList existingTaskListColors READ existingTaskListColors NOTIFY colorsChanged)
    // The list a new task block belongs to: the one that owns the chosen colour; empty when the
    // colour is free or none is chosen.
    Q_PROPERTY(QString taskListIdForSelectedColor READ taskListIdForSelectedColor NOTIFY
            selectionOrColorsChanged)
    Q_PROPERTY(QString taskListNameForSelectedColor READ taskListNameForSelectedColor NOTIFY
            selectionOrColorsChanged)

public:
    explicit IdealWeekViewModel(QObject *parent = nullptr);

    const std::optional<QString> &selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const std::optional<QString> &color);
    const std::optional<QUuid> &selectedTaskListId() const { return m_selectedTaskListId; }
    void setSelectedTaskListId(const std::optional<QUuid> &id);
    const QList<IdealBlock> &idealBlocks() const { return m_idealBlocks; }
    int blockCount() const { return int(m_idealBlocks.size()); }
    const QStringList &availableColors() const { return m_availableColors; }
    // Colour to list, in the order the lists were mapped.
    const QList<QPair<QString, TaskList>> &taskListColors() const { return m_taskListColors; }
    std::optional<TaskList> taskListForColor(const QString &color) const;
    IdealBlockCreationManager *creationManager() { return &m_creationManager; }

    // Rebuilds the map from the stored lists and repairs shared colours.
    Q_INVOKABLE void loadTaskListInfo();
    void updateAvailableColors();
    bool isColorAvailable(const QString &color) const;
    Q_INVOKABLE void loadBlocks();
    // The old name of loadBlocks, kept for callers that reload after a change elsewhere.
    void loadIdealBlocks() { loadBlocks(); }

    // A block dragged out in the ideal week, stored at once; its list is the one owning the
    // colour, if any.
    Q_INVOKABLE bool addIdealBlock(const QDateTime &start, const QDateTime &end,
        const QString &colorHex, const QString &title = QString());
    Q_INVOKABLE bool deleteIdealBlock(const QString &id);

    // The drag that creates an ideal block, for the ideal-week grid.
    Q_INVOKABLE void startBlockCreation(const QDateTime &at, const QString &color);
    Q_INVOKABLE void updateBlockCreation(const QDateTime &to);
    // Stores the dragged block; false when no drag was running.
    Q_INVOKABLE bool finishBlockCreation();
    Q_INVOKABLE QVariantMap blockPreview() const;

Q_SIGNALS:
    void selectedColorChanged();
    void selectedTaskListIdChanged();
    void idealBlocksChanged();
    void colorsChanged();
    void selectionOrColorsChanged();
    void blockPreviewChanged();

private:
    QString selectedColorText() const { return m_selectedColor.value_or(QString()); }
    void setSelectedColor(const QString &color);
    QString selectedTaskListIdText() const;
    // A text that is not a UUID clears the choice.
    void setSelectedTaskListId(const QString &id);
    QVariantList blockEntries() const;
    QVariantList existingTaskListColors() const;
    QString taskListIdForSelectedColor() const;
    QString taskListNameForSelectedColor() const;
    void insertColor(const QString &color, const TaskList &list);

    std::optional<QString> m_selectedColor;
    std::optional<QUuid> m_selectedTaskListId;
    QList<IdealBlock> m_idealBlocks;
    QStringList m_availableColors;
    QList<QPair<QString, TaskList>> m_taskListColors;
    IdealBlockCreationManager m_creationManager;
    LocalStorage m_localStorage;
};
