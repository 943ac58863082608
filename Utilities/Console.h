#pragma once

#include <QString>

#include <functional>

// The program's console lines ("✅ Loaded 3 task lists" and the like). They go to standard
// output; tests install a sink to read them.
class Console
{
public:
    static void print(const QString &line);

    using Sink = std::function<void(const QString &)>;
    // Replaces where lines go; an empty sink restores standard output.
    static void setSink(Sink sink);
};
