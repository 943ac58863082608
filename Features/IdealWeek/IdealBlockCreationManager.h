#pragma once

#include "Features/IdealWeek/IdealBlockPreview.h"
#include "Utilities/Date.h"
#include "Utilities/DragCreationSpan.h"

#include <QObject>
#include <QString>

#include <optional>
#include <tuple>

// One drag that creates an ideal-week block: start and end snap to quarter hours, a new block
// is 30 minutes long until the drag moves its end and never shorter than 15 minutes; the end
// hands back start, end and colour and clears the drag.
class IdealBlockCreationManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY stateChanged)

public:
    using Result = std::tuple<Date, Date, QString>;

    explicit IdealBlockCreationManager(QObject *parent = nullptr);

    bool isCreating() const { return m_isCreating; }
    const std::optional<IdealBlockPreview> &previewBlock() const { return m_previewBlock; }
    std::optional<Date> creationStartDate() const { return m_span.start(); }
    std::optional<Date> creationEndDate() const { return m_span.end(); }
    const std::optional<QString> &selectedColor() const { return m_selectedColor; }

    void startCreating(Date date, const QString &color);
    void updateCreating(Date date);
    // The title is the caller's to use; it takes no part in the result.
    std::optional<Result> finishCreating(const std::optional<QString> &title = std::nullopt);
    // Drops the drag without a result; the colour stays for the next one.
    void cancelCreating();

Q_SIGNALS:
    void stateChanged();

private:
    void updatePreviewBlock();
    void reset();

    bool m_isCreating = false;
    std::optional<IdealBlockPreview> m_previewBlock;
    DragCreationSpan m_span;
    std::optional<QString> m_selectedColor;
};
