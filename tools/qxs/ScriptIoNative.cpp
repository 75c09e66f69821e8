// qxs on POSIX systems: the portable compound-file reader and writer, with
// the editor's messages for the same cases.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/storage/CompoundFile.h"
#include "core/storage/ScriptImage.h"
#include "tools/qxs/ScriptIo.h"

namespace qxs {

namespace {

// The editor's texts (its string table and the framework's messages).
const char kNotFound[] =
    "%1\nCannot find this file.\nPlease verify that the correct path and file name are given.";
const char kUnrecognized[] =
    "The Velmor Basic Editor is unable to open this file. The file is stored in an unrecognized "
    "format.";
const char kFailedToOpen[] = "Failed to open document.";
const char kFailedToSave[] = "Failed to save document.";
const char kWriteDenied[] = "Unable to write to %1, it is read-only or opened by someone else.";
const char kReadDenied[] = "Unable to read from %1, it is opened by someone else.";
const char kIncorrectPassword[] = "Incorrect password. You will not be allowed to open this file.";
const char kNewer[] =
    "This script was created with a newer version of Velmor Basic, and cannot be edited in this "
    "older version.";
const char kOlder[] =
    "This script was created with an older version of Velmor Basic, and cannot be edited in this "
    "newer version.";

Failure Message(const char* text, const std::string& path) {
  std::string out = text;
  // Each "%1" is replaced. The search resumes after the inserted path, so a path that itself
  // contains "%1" is not expanded again.
  for (size_t at = out.find("%1"); at != std::string::npos; at = out.find("%1", at)) {
    out.replace(at, 2, path);
    at += path.size();
  }
  return out;
}

// The message of a failed file operation, as the editor maps its status codes.
Failure ForErrno(int error, bool saving, const std::string& path) {
  // A missing file or path component maps to the not-found text. Permission, read-only and busy
  // errors map to the denied text for the direction of the operation. Anything else gets the
  // generic open or save failure.
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Message(kNotFound, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
      return Message(saving ? kWriteDenied : kReadDenied, path);
    default:
      return Message(saving ? kFailedToSave : kFailedToOpen, path);
  }
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // For example, "x" gives ".", "/x" gives "/", and "a/b/c" gives "a/b".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The target may be replaced: not a directory, and writable when it exists.
Failure ProbeTarget(const std::string& path) {
  struct stat st;
  // A target that does not exist yet is fine, because the file will be created.
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? Failure() : ForErrno(errno, true, path);
  if (S_ISDIR(st.st_mode)) return Message(kFailedToSave, path);
  if (access(path.c_str(), W_OK) != 0) return Message(kWriteDenied, path);
  return Failure();
}

// Writes `bytes` to a temporary file beside `path` and moves it over `path`.
Failure ReplaceFile(const std::string& path, const std::string& bytes) {
  Failure f = ProbeTarget(path);
  if (!f.empty()) return f;
  // The temporary file is made in the target's own folder, so the final rename stays on one
  // filesystem and replaces the target in one step.
  std::string temp = DirectoryOf(path) + "/.qxsXXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) return ForErrno(errno, true, path);
  size_t done = 0;
  // Partial writes are continued and EINTR is retried. A zero-byte write or any other error ends
  // the loop, and the check on `done` below catches it.
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size() && fsync(fd) == 0;
  // The new file gets the usual permissions, or those of the file it replaces.
  struct stat st;
  mode_t mode = 0666;
  // umask can only be read by setting it, so it is set to 0 and restored at once. The chmod is
  // needed because mkstemp creates the file with owner-only access.
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  // The fd is closed even when an earlier step failed. Each step is ANDed with `ok`, so any
  // failure is remembered.
  ok = fchmod(fd, mode) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    unlink(temp.c_str());
    // errno names the cause only when the rename itself failed. Earlier failures get the generic
    // save text.
    return ok ? ForErrno(error, true, path) : Message(kFailedToSave, path);
  }
  return Failure();
}

}  // namespace

Failure ReadPlainFile(const std::string& path, std::string* bytes) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return ForErrno(errno, false, path);
  // A directory is reported as an unrecognized file rather than as an open failure.
  if (S_ISDIR(st.st_mode)) return Message(kUnrecognized, path);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return ForErrno(errno, false, path);
  bytes->clear();
  // Reserving the size from stat avoids regrowing the buffer, but the read loop, not st_size,
  // decides the final length.
  if (st.st_size > 0) bytes->reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      close(fd);
      return ForErrno(error, false, path);
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return Failure();
}

// A file mapped into memory for reading (a compound file is read in place
// rather than copied first).
class MappedFile {
 public:
  ~MappedFile() {
    // The destructor unmaps only when a mapping exists: an empty file or a failed map leaves data_
    // null.
    if (data_) munmap(data_, size_);
  }
  enum class Result { Mapped, NotMappable, Failed };
  // Mapped (an empty file maps to no bytes); NotMappable for what is not a
  // regular file (a device or a pipe); Failed with the message in `failure`.
  Result Map(const std::string& path, Failure* failure) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      *failure = ForErrno(errno, false, path);
      return Result::Failed;
    }
    if (S_ISDIR(st.st_mode)) {
      *failure = Message(kUnrecognized, path);
      return Result::Failed;
    }
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
      *failure = ForErrno(errno, false, path);
      return Result::Failed;
    }
    Result result = Result::Mapped;
    // The opened descriptor is checked again with fstat, so the type check applies to what is
    // actually read. Pipes and devices are left to the caller's plain read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      result = Result::NotMappable;
    } else if (st.st_size > 0) {
      size_ = static_cast<size_t>(st.st_size);
      void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      // A failed mmap is not an error. The caller then reads the file through ReadPlainFile.
      if (p == MAP_FAILED) {
        size_ = 0;
        result = Result::NotMappable;
      } else {
        data_ = p;
      }
    }
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    return result;
  }
  const char* data() const { return static_cast<const char*>(data_); }
  size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

Failure ReadScript(const std::string& path, const std::string* password, ScriptData* out) {
  // These are reset first, so a failed read never leaves text or a password refusal from an
  // earlier call.
  out->text.clear();
  out->passwordRefused = false;
  MappedFile mapped;
  Failure f;
  MappedFile::Result mapping = mapped.Map(path, &f);
  if (mapping == MappedFile::Result::Failed) return f;
  // A file that could not be mapped is taken as text without a signature check.
  if (mapping == MappedFile::Result::NotMappable) {  // read it through, as text
    std::string bytes;
    f = ReadPlainFile(path, &bytes);
    if (!f.empty()) return f;
    out->compound = false;
    out->version = 0;
    out->text = std::move(bytes);
    return Failure();
  }
  // Anything without the compound signature, including an empty file, is returned byte for byte as
  // a text-only file with version 0.
  if (!qx::HasCompoundSignature(mapped.data(), mapped.size())) {
    out->compound = false;
    out->version = 0;
    out->text.assign(mapped.data(), mapped.size());
    return Failure();
  }
  qx::MemoryByteSource source(mapped.data(), mapped.size());
  qx::CompoundImage image;
  if (!qx::ReadCompoundFile(source, &image, nullptr)) return Message(kFailedToOpen, path);
  qx::ScriptContent content;
  switch (qx::DecodeScriptImage(&image, password, &content)) {
    case qx::ScriptImageError::None:
      break;
    case qx::ScriptImageError::MissingStream:
      return Message(kNotFound, path);
    case qx::ScriptImageError::FailedToOpen:
      return Message(kFailedToOpen, path);
    case qx::ScriptImageError::Unrecognized:
      return Message(kUnrecognized, path);
    case qx::ScriptImageError::IncorrectPassword:
      // passwordRefused lets the caller tell a wrong password apart from the other failures, which
      // share the message path.
      out->passwordRefused = true;
      return Message(kIncorrectPassword, path);
    case qx::ScriptImageError::NewerVersion:
      return Message(kNewer, path);
    case qx::ScriptImageError::OlderVersion:
      return Message(kOlder, path);
  }
  out->compound = true;
  out->version = content.version;
  out->set = std::move(content.set);
  out->text = std::move(content.text);
  return Failure();
}

Failure ReadSummary(const std::string& path, qx::PropertySet* set) {
  std::string bytes;
  // The whole file is read rather than mapped, and only the summary stream is decoded, with no
  // password involved.
  Failure f = ReadPlainFile(path, &bytes);
  if (!f.empty()) return f;
  qx::MemoryByteSource source(bytes.data(), bytes.size());
  qx::CompoundImage image;
  if (!qx::ReadCompoundFile(source, &image, nullptr)) return Message(kFailedToOpen, path);
  const qx::CompoundStream* summary = image.Find(qx::kSummaryStream);
  if (!summary) return Message(kNotFound, path);
  if (!set->Deserialize(reinterpret_cast<const uint8_t*>(summary->data.data()),
                        summary->data.size()))
    return Message(kFailedToOpen, path);
  return Failure();
}

Failure WriteScript(const std::string& path, const qx::PropertySet& set, const std::string& text) {
  qx::CompoundImage image;
  std::string bytes;
  // Encoding or building failures are reported before the target file is touched.
  if (!qx::EncodeScriptImage(set, text, &image) || !qx::BuildCompoundFile(image, &bytes))
    return Message(kFailedToSave, path);
  return ReplaceFile(path, bytes);
}

Failure WritePlainFile(const std::string& path, const std::string& bytes) {
  return ReplaceFile(path, bytes);
}

Failure MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return Failure();
  struct stat st;
  // EEXIST counts as success only when the existing path is a directory.
  if (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Failure();
  return ForErrno(errno, true, path);
}

bool StartPlatform() {
  return true;
}

void StopPlatform() {}

uint64_t NowFiletime() {
  struct timespec ts;
  // A failed clock read gives 0 rather than an error.
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
  // FILETIME counts 100 ns units from 1601-01-01, 11644473600 s before 1970.
  return (static_cast<uint64_t>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
         static_cast<uint64_t>(ts.tv_nsec) / 100;
}

uint16_t PlatformVersionWord() {
  // The field holds a Windows version (major in the low byte, minor in the
  // high byte); this system has none, and names 6.2 for readers that check it.
  return 0x0206;
}

unsigned RandomSeed() {
  // The process id is mixed in so that runs started in the same second get different seeds.
  return static_cast<unsigned>(time(nullptr)) ^ static_cast<unsigned>(getpid());
}

// POSIX streams do not translate line ends, so there is nothing to set.
void SetBinaryOutput() {}

}  // namespace qxs
