#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// A tool object the chat model may call by its function name. invoke() takes the arguments of
// one tool call as JSON text and answers with the result text for the model.
class OpenAITool
{
public:
    virtual ~OpenAITool() = default;

    // The function name of the tool's descriptor; also its key in the agent's tool table.
    virtual QString functionName() const = 0;
    virtual QCoro::Task<QString> invoke(QString argumentsJSON) = 0;
};
