/*
 * Forwards console lines, with their caller's source location, to the shared Logger.
 */
#include "Utilities/Console.h"

#include "Utilities/Logger.h"

void Console::print(const QString &line, std::source_location location)
{
    Logger::shared().print(line, location);
}

void Console::setSink(Sink sink)
{
    Logger::shared().setTerminalSink(std::move(sink));
}
