/*
 * Runs file work through the real system environment, while the test sets the clock, locale
 * answers, shell requests and file faults. OpenWritableFile is where faults attach: it may refuse
 * the open, then wraps the real file in FaultyFile when the write fault's path part matches, and
 * in SweptFile whenever an operation fault is set, so one file can carry both. Both wrappers
 * change state held by the FakeEnv itself (the byte budget, the operation counter, truncatesFail),
 * so every file opened through one fake shares it.
 */
#include "platform/testing/fake_env.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <random>

namespace rt::platform::testing {
namespace {

// A plain substring test against each part: "log" also matches "/x/catalog/a.txt".
bool Contains(const String& path, const std::vector<String>& parts) {
  for (const String& part : parts) {
    if (path.find(part) != String::npos) return true;
  }
  return false;
}

// Expects 0 to 99: 7 gives "07".
std::string TwoDigits(int v) {
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

}  // namespace

// The byte budget lives in the FakeEnv's WriteFault, not in the file, so every file this wraps
// spends the same budget.
class FakeEnv::FaultyFile final : public WritableFile {
 public:
  FaultyFile(std::unique_ptr<WritableFile> inner, WriteFault& fault) : inner_(std::move(inner)), fault_(fault) {}

  // With 10 bytes left, appending 4 writes them and leaves 6; appending 8 writes 6, leaves 0 and
  // throws; each later non-empty append writes nothing and throws. An empty append never throws.
  void Append(std::string_view bytes) override {
    if (bytes.size() <= fault_.bytesBeforeFailure) {
      inner_->Append(bytes);
      fault_.bytesBeforeFailure -= bytes.size();
      return;
    }
    inner_->Append(bytes.substr(0, static_cast<std::size_t>(fault_.bytesBeforeFailure)));
    fault_.bytesBeforeFailure = 0;
    throw IoError("Cannot write: No space left on device");
  }
  std::uint64_t Size() const override { return inner_->Size(); }
  void Truncate(std::uint64_t size) override {
    if (fault_.failTruncate) throw IoError("Cannot cut back: Input/output error");
    inner_->Truncate(size);
  }
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<WritableFile> inner_;
  WriteFault& fault_;
};

// Each check goes through OperationFails, which counts only calls of the fault's kind, so of the
// two checks in Append at most one advances the count.
class FakeEnv::SweptFile final : public WritableFile {
 public:
  SweptFile(std::unique_ptr<WritableFile> inner, FakeEnv& env, String path)
      : inner_(std::move(inner)), env_(env), path_(std::move(path)) {}

  void Append(std::string_view bytes) override {
    if (env_.OperationFails(FileOperation::kWrite, path_)) {
      // A 7-byte append leaves 3 bytes in the file.
      inner_->Append(bytes.substr(0, bytes.size() / 2));
      throw IoError("Cannot write to \"" + ToUtf8(path_) + "\": No space left on device");
    }
    if (env_.OperationFails(FileOperation::kTruncate, path_)) {
      // Kept on the FakeEnv: from now on every SweptFile's Truncate fails, not only this one's.
      env_.truncatesFail = true;
      throw IoError("Cannot write to \"" + ToUtf8(path_) + "\": Input/output error");
    }
    inner_->Append(bytes);
  }
  std::uint64_t Size() const override { return inner_->Size(); }
  void Truncate(std::uint64_t size) override {
    if (env_.truncatesFail) throw IoError("Cannot cut back \"" + ToUtf8(path_) + "\": Input/output error");
    inner_->Truncate(size);
  }
  void Close() override {
    // The real file is closed before the failure is reported, so nothing stays open when Close
    // throws.
    inner_->Close();
    if (env_.OperationFails(FileOperation::kClose, path_)) {
      throw IoError("Cannot close \"" + ToUtf8(path_) + "\": Input/output error");
    }
  }

 private:
  std::unique_ptr<WritableFile> inner_;
  FakeEnv& env_;
  String path_;
};

// The clock starts at a fixed moment so output repeats; the current folder is read from the real
// system once, here.
FakeEnv::FakeEnv() : EnvWrapper(SystemEnv()) {
  now = LocalTime{2014, 11, 30, 2, 13, 45, 67};
  currentDirectory = SystemEnv().CurrentDirectory();
  monthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                u"July",    u"August",   u"September", u"October", u"November", u"December"};
  longTime = [](const LocalTime& t) {
    return FromAscii(TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second));
  };
}

LocalTime FakeEnv::Now() { return now; }

void FakeEnv::SleepMilliseconds(int ms) {
  ++sleepCalls;
  Advance(ms);
}

void FakeEnv::Advance(int ms) {
  // Time of day only; tests that cross midnight set the date themselves.
  int total = now.MillisecondsSinceMidnight() + ms;
  // Wraps within one day both ways: from 23:59:59.500, adding 1000 gives 00:00:00.500; the date
  // fields stay as they were.
  total %= 24 * 3600 * 1000;
  if (total < 0) total += 24 * 3600 * 1000;
  now.millisecond = total % 1000;
  now.second = total / 1000 % 60;
  now.minute = total / 60000 % 60;
  now.hour = total / 3600000;
}

bool FakeEnv::LocalMachineKeyExists(const String& subKey) {
  // Only ASCII letters are folded, and lengths must match, so a prefix of a key never counts.
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return std::any_of(localMachineKeys.begin(), localMachineKeys.end(), [&](const String& key) {
    return key.size() == subKey.size() && std::equal(key.begin(), key.end(), subKey.begin(),
                                                     [&](char16_t a, char16_t b) { return lower(a) == lower(b); });
  });
}

String FakeEnv::FullMonthName(int month) {
  // A test that shortens monthNames gets std::out_of_range from at instead.
  if (month < 1 || month > 12) throw IoError("Month out of range");
  return monthNames.at(static_cast<std::size_t>(month - 1));
}

String FakeEnv::FormatLongTime(const LocalTime& time) { return longTime(time); }

LocaleDateTimeFormats FakeEnv::DateTimeFormats() { return dateTimeFormats; }

const AnsiCodec& FakeEnv::Ansi() {
  // Built on first use; a codec the test set earlier is kept.
  if (!codec) codec.emplace(Windows1252Codec());
  return *codec;
}

bool FakeEnv::OperationFails(FileOperation operation, const String& path) {
  // With failAt 0 the counter is 1 or more after its first step and never equals it, so nothing
  // fails; otherwise exactly the failAt-th counted call returns true. The counter is never reset
  // here.
  if (!operationFault || operationFault->operation != operation) return false;
  if (path.find(operationFault->pathPart) == String::npos) return false;
  return ++operationsCounted == operationFault->failAt;
}

std::unique_ptr<WritableFile> FakeEnv::OpenWritableFile(const String& path, OpenMode mode) {
  // Checked before the counted open, so a refused path does not advance the count.
  if (Contains(path, failOpenFor)) throw IoError("Cannot open \"" + ToUtf8(path) + "\": Permission denied");
  if (OperationFails(FileOperation::kOpen, path)) {
    throw IoError("Cannot open \"" + ToUtf8(path) + "\": No space left on device");
  }
  // SweptFile, added last, is outermost: its checks run before any bytes reach the FaultyFile's
  // budget.
  auto file = Target().OpenWritableFile(path, mode);
  if (writeFault && path.find(writeFault->pathPart) != String::npos) {
    file = std::make_unique<FaultyFile>(std::move(file), *writeFault);
  }
  if (operationFault) file = std::make_unique<SweptFile>(std::move(file), *this, path);
  return file;
}

std::string FakeEnv::ReadWholeFile(const String& path) {
  // Through the short-circuit, a path in failReadFor fails without being counted as a read.
  if (Contains(path, failReadFor) || OperationFails(FileOperation::kRead, path)) {
    throw IoError("Cannot read \"" + ToUtf8(path) + "\": Input/output error");
  }
  return Target().ReadWholeFile(path);
}

std::string FakeEnv::ReadRegularFile(const String& path) {
  if (Contains(path, failReadFor) || OperationFails(FileOperation::kRead, path)) {
    throw IoError("Cannot read \"" + ToUtf8(path) + "\": Input/output error");
  }
  return Target().ReadRegularFile(path);
}

void FakeEnv::CreateDirectories(const String& path) {
  if (Contains(path, failCreateFor)) {
    throw IoError("Cannot create folder \"" + ToUtf8(path) + "\": Permission denied");
  }
  Target().CreateDirectories(path);
}

void FakeEnv::StoreEnvironmentVariable(const String& name, const String& value, bool user) {
  if (storedEnvironmentFails) throw IoError("Cannot open the environment's store: Access is denied");
  storedVariables.push_back({name, value, user});
}

void FakeEnv::PrintDocument(const String& document, const String& printer) {
  // The printer name must match exactly, letter case included.
  if (std::find(printers.begin(), printers.end(), printer) == printers.end()) {
    throw IoError("Cannot open the printer \"" + ToUtf8(printer) + "\": The printer name is invalid");
  }
  printRequests.emplace_back(document, printer);
}

void FakeEnv::MoveToRecycleBin(const String& path) {
  // With recordRecycling the path is only recorded and the file stays where it is.
  if (!recordRecycling) {
    Target().MoveToRecycleBin(path);
    return;
  }
  recycled.push_back(path);
}

TempFolder::TempFolder() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  // create_directory returns false for a name that already exists, so up to 100 random names are
  // tried; other errors throw from it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("rt-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
  // stays.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
  // Copied before Set, since getenv's pointer may not outlive a change; with no old value the
  // destructor removes the variable.
  if (const char* old = std::getenv(name)) old_ = old;
  Set(name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { Set(name_.c_str(), old_ ? old_->c_str() : nullptr); }

void ScopedEnvironmentVariable::Set(const char* name, const char* value) {
#if defined(_WIN32)
  // An empty value removes the variable there.
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
#endif
}

}  // namespace rt::platform::testing
