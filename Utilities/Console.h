#pragma once

#include <QString>

#include <functional>
#include <source_location>

// The program's console lines ("✅ Loaded 3 task lists" and the like). They take the Logger's
// path: word for word to standard output, and into the file log; tests install a sink to read
// them in place of standard output.
class Console
{
public:
    static void print(
        const QString &line, std::source_location location = std::source_location::current());

    using Sink = std::function<void(const QString &)>;
    // Replaces where lines go on the terminal; an empty sink restores standard output.
    static void setSink(Sink sink);
};
