#pragma once
// The module's daily log: <current folder>/Logs/<YYYYMMDD>.<host name>.Txt,
// one line per message, opened, appended and closed for every line. Nothing
// here ever throws: the log is written from error paths that must still
// return their result to the host.

#include "platform/text.h"

namespace rt::tools {

inline constexpr int kLogRetentionDays = 360;
// Dated log files further back than this are never deleted.
inline constexpr int kLogCleanUpHorizonDays = 720;

// One line in the host's log of today.
void LogError(const String& message) noexcept;
// LogError of prefix followed by a reason in UTF-8 (an exception's what());
// building the text is inside the guard too, for error paths.
void LogErrorWithReason(StringView prefix, const char* reason) noexcept;
// LogError, then the message as given in a message box.
void LogErrorAndShow(const String& message) noexcept;

void WriteLogLine(const String& folder, const String& name, const String& message, int retentionDays) noexcept;
// Deletes the dated log files (and their kinds) of the days retention + 1 up
// to 720 back. Runs only when the day's file cannot be opened.
void CleanUpOldLogs(const String& folder, const String& name, int retentionDays) noexcept;

// The file name part of a path after the last separator, cut before its
// first '.'; empty for a name without '.' and for an empty path.
String ExeBaseName(StringView path);
// The name part of the host's log file for the host at hostPath. On Windows
// this is ExeBaseName. A POSIX executable usually has no extension, which
// would give every host the same log; there a name without '.' is used whole.
String LogNameOfHost(StringView hostPath);
// Control characters other than TAB become "[NN]" with their code in two digits.
String EscapeControlChars(StringView text);
// "Info : x" -> "Info " TAB ": x": the text before the first colon, a TAB, the rest.
String LogBody(StringView message);

}  // namespace rt::tools
