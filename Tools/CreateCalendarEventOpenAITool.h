#pragma once

#include "Services/CalendarEventOperations.h"
#include "Models/ToolExecution.h"
#include "Tools/OpenAITool.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>

// The tool object of "create_calendar_event". It holds the calendar view model weakly: the
// tool never keeps the calendar alive, and once the calendar is gone a call is refused.
//
// The arguments are checked against the tool's schema before anything is created; a refused
// call creates nothing and its execution record says why.
class CreateCalendarEventOpenAITool : public QObject, public OpenAITool
{
    Q_OBJECT

public:
    // Start times are read as wall-clock times of zone (the user's own by default).
    explicit CreateCalendarEventOpenAITool(CalendarEventOperations *viewModel,
        QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    static QString name() { return QStringLiteral("create_calendar_event"); }
    QString functionName() const override { return name(); }

    CalendarEventOperations *viewModel() const { return m_viewModel.data(); }

    // The run's record: success with the created event, or failure with the reason, in
    // errorDetails and summary, and the same as JSON in outputJSON.
    QCoro::Task<ToolExecution> execute(QString argumentsJSON);
    // The result text for the model: the record's outputJSON.
    QCoro::Task<QString> invoke(QString argumentsJSON) override;

private:
    QPointer<CalendarEventOperations> m_viewModel;
    QTimeZone m_zone;
};
