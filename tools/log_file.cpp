#include "tools/log_file.h"

#include <string>

#include "platform/env.h"
#include "platform/secrets.h"
#include "tools/date_helpers.h"

namespace rt::tools {
namespace {

using platform::kPathDelimiter;

String LogFileName(const String& folder, const String& name, TDateTime date) {
  return folder + kPathDelimiter + FormatYYYYMMDD(date) + u"." + name + u".Txt";
}

String ErrorText(const std::exception& e) { return FromUtf8(e.what()); }

// Whether the last line could not be written. A failing log is said once,
// when it starts failing, not for every line it loses.
bool g_logFailing = false;

void LineWritten() noexcept { g_logFailing = false; }

void LineLost(platform::Env& env, const String& reason) noexcept {
  if (g_logFailing) return;
  g_logFailing = true;
  try {
    env.ShowNotice(u"Cannot write the log: " + reason + u" (log lines are lost until it can be written again)");
  } catch (...) {}
}

}  // namespace

String ExeBaseName(StringView path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  const StringView file = slash == StringView::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.find(u'.');
  return dot == StringView::npos ? String() : String(file.substr(0, dot));
}

String LogNameOfHost(StringView hostPath) {
#if defined(_WIN32)
  return ExeBaseName(hostPath);
#else
  const std::size_t slash = hostPath.find_last_of(u"\\/");
  const StringView file = slash == StringView::npos ? hostPath : hostPath.substr(slash + 1);
  return file.find(u'.') == StringView::npos ? String(file) : ExeBaseName(hostPath);
#endif
}

String EscapeControlChars(StringView text) {
  String out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 32 && c != u'\t') {
      out += u'[';
      out += static_cast<char16_t>(u'0' + c / 10);
      out += static_cast<char16_t>(u'0' + c % 10);
      out += u']';
    } else {
      out += c;
    }
  }
  return out;
}

String LogBody(StringView message) {
  const std::size_t colon = message.find(u':');
  if (colon == StringView::npos) return EscapeControlChars(message);
  String split(message.substr(0, colon));
  split += u'\t';
  split += message.substr(colon);
  return EscapeControlChars(split);
}

void CleanUpOldLogs(const String& folder, const String& name, int retentionDays) noexcept {
  // A retention below one day would reach today's file; nothing calls it so.
  if (retentionDays <= 0 || retentionDays + 1 > kLogCleanUpHorizonDays) return;
  static constexpr const char16_t* kKinds[] = {u".RS232", u".Service", u".TCP", u".Debug", u".WakeUp"};
  try {
    platform::Env& env = platform::CurrentEnv();
    const TDateTime now = ToDateTime(env.Now());
    auto remove = [&env](const String& path) {
      try {
        if (env.FileExists(path)) env.RemoveFile(path);
      } catch (const std::exception&) {
        // A file we cannot delete stays; the next clean-up tries again.
      }
    };
    for (int back = retentionDays + 1; back <= kLogCleanUpHorizonDays; ++back) {
      const String base = folder + kPathDelimiter + FormatYYYYMMDD(AddDays(-back, now)) + u"." + name;
      remove(base);
      remove(base + u".Txt");
      for (const char16_t* kind : kKinds) {
        remove(base + kind);
        remove(base + kind + u".Txt");
      }
    }
  } catch (...) {
    // Never reaches the caller.
  }
}

void WriteLogLine(const String& folder, const String& name, const String& message, int retentionDays) noexcept {
  try {
    platform::Env& env = platform::CurrentEnv();
    const platform::LocalTime now = env.Now();
    const String body = LogBody(message);

    if (!env.DirectoryExists(folder)) {
      try {
        env.CreateDirectories(folder);
      } catch (const std::exception& e) {
        env.ShowMessage(u" Cannot Create Logfile! " + ErrorText(e));
        return;
      }
    }

    const String path = LogFileName(folder, name, ToDateTime(now));
    String line =
        u"- " + env.FormatLongTime(now) + u"," + FromAscii(std::to_string(now.millisecond)) + u"\t" + body + u"\r\n";
    try {
      std::unique_ptr<platform::WritableFile> file;
      try {
        file = env.OpenWritableFile(path, platform::OpenMode::kAppend);
      } catch (const std::exception&) {
        CleanUpOldLogs(folder, name, retentionDays);
        file = env.OpenWritableFile(path, platform::OpenMode::kAppend);
      }
      // A line the disk took only part of is cut off again, so that the
      // next line does not continue it.
      const std::uint64_t before = file->Size();
      try {
        file->Append(env.Ansi().Encode(line));
      } catch (...) {
        try {
          file->Truncate(before);
        } catch (...) {}
        throw;
      }
      file->Close();
      LineWritten();
    } catch (const std::exception& e) {
      // The caller still returns its result to the host; the line is lost,
      // but not without a trace.
      LineLost(env, ErrorText(e));
    }
  } catch (...) {
    // Not even the time or the text could be had: nothing to write or say.
  }
}

void LogError(const String& message) noexcept {
  try {
    platform::Env& env = platform::CurrentEnv();
    // No password the process knows, nor the value of any password key, reaches the log.
    WriteLogLine(env.CurrentDirectory() + kPathDelimiter + u"Logs", LogNameOfHost(env.MainModulePath()),
                 platform::MaskKnownSecrets(message), kLogRetentionDays);
  } catch (...) {
    // Not even the folder could be found out; nothing to write to.
  }
}

void LogErrorWithReason(StringView prefix, const char* reason) noexcept {
  try {
    LogError(String(prefix) + FromUtf8(reason != nullptr ? reason : "Unknown error"));
  } catch (...) {
    // Out of memory or descriptors: there is nothing left to log with.
  }
}

void LogErrorAndShow(const String& message) noexcept {
  LogError(message);
  try {
    platform::CurrentEnv().ShowMessage(platform::MaskKnownSecrets(message));
  } catch (...) {}
}

}  // namespace rt::tools
