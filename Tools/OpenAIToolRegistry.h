#pragma once

#include "Tools/ToolDescriptor.h"

#include <QList>

// Builds the descriptors of the tools the assistant offers the chat model.
class OpenAIToolRegistry
{
public:
    OpenAIToolRegistry() = delete;

    // Every tool's descriptor; today the calendar tool's alone.
    static QList<ToolDescriptor> allTools();

private:
    static ToolDescriptor createCalendarEventTool();
};
