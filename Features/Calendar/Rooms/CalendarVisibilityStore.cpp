#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

CalendarVisibilityStore &CalendarVisibilityStore::shared()
{
    static CalendarVisibilityStore *instance = new CalendarVisibilityStore();
    return *instance;
}

CalendarVisibilityStore::CalendarVisibilityStore(QObject *parent) : QObject(parent)
{
    // Only a list made entirely of strings is a stored selection; anything else reads as none.
    // The settings file keeps a list of one as a plain string, so a string is that list.
    const QVariant stored = QSettings().value(storageKey());
    if (stored.metaType().id() == QMetaType::QString) {
        m_visibleIDs = {stored.toString()};
        return;
    }
    if (stored.metaType().id() != QMetaType::QVariantList
        && stored.metaType().id() != QMetaType::QStringList)
        return;
    QSet<QString> ids;
    for (const QVariant &element : stored.toList()) {
        if (element.metaType().id() != QMetaType::QString)
            return;
        ids.insert(element.toString());
    }
    m_visibleIDs = std::move(ids);
}

void CalendarVisibilityStore::setVisibleIDs(const QSet<QString> &ids)
{
    m_visibleIDs = ids;
    write();
}

void CalendarVisibilityStore::insert(const QString &id)
{
    m_visibleIDs.insert(id);
    write();
}

void CalendarVisibilityStore::remove(const QString &id)
{
    m_visibleIDs.remove(id);
    write();
}

void CalendarVisibilityStore::write()
{
    QStringList list(m_visibleIDs.cbegin(), m_visibleIDs.cend());
    list.sort();
    QSettings settings;
    settings.setValue(storageKey(), list);
    settings.sync();
    Q_EMIT visibleIDsChanged();
}
