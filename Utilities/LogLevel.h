#pragma once

// The level of a Logger message, after the system log's message types.
enum class LogLevel { debug, info, defaultLevel, error, fault };
