#include "table_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "entity_table.h"
#include "library_dir.h"
#include "messages.h"
#include "write_all.h"

namespace {

const int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};
const int signal_count = 3;

// The file a signal handler removes. Only one table is written at a time.
std::atomic<const char*> file_to_remove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free,
              "the signal handler reads it");

// Async-signal-safe: unlink and raise only. SA_RESETHAND has put the
// default action back, and the signal, blocked while we are here, ends
// the run as soon as we return.
extern "C" void remove_file_and_die(int signal_number) {
  const char* path = file_to_remove.load();
  if (path != nullptr) unlink(path);
  raise(signal_number);
}

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : cleanup_signals) sigaddset(&set, s);
  return set;
}

// A signal the caller ignores (nohup) stays ignored. The last slot keeps
// SIGXFSZ's action.
void install_cleanup(struct sigaction (&saved)[signal_count + 1]) {
  struct sigaction action{};
  action.sa_handler = remove_file_and_die;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < signal_count; ++i) {
    sigaction(cleanup_signals[i], nullptr, &saved[i]);
    if (saved[i].sa_handler != SIG_IGN) sigaction(cleanup_signals[i], &action, nullptr);
  }
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &saved[signal_count]);
}

void restore_actions(const struct sigaction (&saved)[signal_count + 1]) {
  for (int i = 0; i < signal_count; ++i) sigaction(cleanup_signals[i], &saved[i], nullptr);
  sigaction(SIGXFSZ, &saved[signal_count], nullptr);
}

// mkstemp creates the file for its owner only; a first table is for
// everyone the umask allows, like any file the user creates.
bool make_readable_as_umask_allows(int fd) {
  mode_t mask = umask(0);
  umask(mask);
  return fchmod(fd, 0666 & ~mask) == 0;
}

// Only root may give a file away. Any other user may still hand it to a
// group of his own; where even that is refused, the new table is his, as
// a copy he made would be, and the mode below still lets the others read
// it as they read the old one. Root being refused is a real failure.
bool keep_owner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  if (errno != EPERM || geteuid() == 0) return false;
  if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return true;
  return errno == EPERM;
}

// The permission bits only: a set-id bit has no business on a table.
// After fchown, which may clear such bits.
bool keep_mode_and_owner(int fd, const struct stat& old) {
  return keep_owner(fd, old) && fchmod(fd, old.st_mode & 0777) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string table_path() { return library_path(entity_table_file_name); }

// "mxents.txt.mxcrent-tmp-" and six characters of mkstemp's.
bool is_temp_file_name(std::string_view name, std::string_view table_name) {
  const size_t random_length = 6;
  if (!name.starts_with(table_name)) return false;
  name.remove_prefix(table_name.size());
  if (!name.starts_with(temp_file_marker)) return false;
  name.remove_prefix(temp_file_marker.size());
  if (name.size() != random_length) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)))) return false;
  return true;
}

// Removes `path` when it is a regular file of ours that no process holds
// locked: the run that made it is gone. The name must still lead to the
// file that was looked at.
void remove_if_stale(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info{}, now{};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &now) == 0 &&
      same_file(info, now))
    unlink(path.c_str());
  close(fd);
}

}  // namespace

void remove_stale_temp_files(const std::string& table_path) {
  const size_t slash = table_path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : table_path.substr(0, slash + 1);
  const std::string table_name =
      slash == std::string::npos ? table_path : table_path.substr(slash + 1);
  DIR* entries = opendir(dir.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = readdir(entries)) {
    if (is_temp_file_name(entry->d_name, table_name))
      remove_if_stale((slash == std::string::npos ? "" : dir) + entry->d_name);
  }
  closedir(entries);
}

table_temp_file::table_temp_file(std::string table_path)
    : table_path_(std::move(table_path)),
      path_(table_path_ + std::string(temp_file_marker) + "XXXXXX") {
  install_cleanup(saved_actions_);
  // Blocked from before the file exists until the handler knows its name.
  sigset_t block = cleanup_signal_set(), saved_mask;
  sigprocmask(SIG_BLOCK, &block, &saved_mask);
  const std::string pattern = path_;
  // A later run's clean-up may take a new file for a stale one between
  // its creation and its lock; then it is gone, and another is made.
  for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
    path_ = pattern;
    if (!create_locked()) break;
  }
  if (fd_ >= 0) file_to_remove.store(path_.c_str());
  sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
}

// False when no file can be made at all; true with fd_ still -1 when the
// file made was removed before it was locked.
bool table_temp_file::create_locked() {
  int fd = mkostemp(path_.data(), O_CLOEXEC);
  if (fd < 0) return false;
  int lock_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock_fd < 0 || flock(lock_fd, LOCK_EX) != 0 || fstat(fd, &identity_) != 0) {
    if (lock_fd >= 0) close(lock_fd);
    close(fd);
    unlink(path_.c_str());
    return false;
  }
  if (!is_this_file(path_)) {
    close(lock_fd);
    close(fd);
    return true;
  }
  fd_ = fd;
  lock_fd_ = lock_fd;
  return true;
}

table_temp_file::~table_temp_file() {
  if (fd_ >= 0) close(fd_);
  if (file_to_remove.load() != nullptr) unlink(path_.c_str());
  file_to_remove.store(nullptr);
  if (lock_fd_ >= 0) close(lock_fd_);
  restore_actions(saved_actions_);
}

bool table_temp_file::is_this_file(const std::string& name) const {
  struct stat info{};
  return lstat(name.c_str(), &info) == 0 && same_file(info, identity_);
}

bool table_temp_file::commit(std::string_view text) {
  if (fd_ < 0 || !write_all(fd_, text)) return false;
  struct stat old{};
  bool replacing = lstat(table_path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (!(replacing ? keep_mode_and_owner(fd_, old) : make_readable_as_umask_allows(fd_)))
    return false;
  if (fsync(fd_) != 0) return false;
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return false;
  // Whoever may write the directory may swap names under us: rename only
  // our own file, and say so if the table is not ours after all.
  if (!is_this_file(path_) || std::rename(path_.c_str(), table_path_.c_str()) != 0)
    return false;
  file_to_remove.store(nullptr);
  return is_this_file(table_path_);
}

bool replace_table_file(const code_point_map& table) {
  std::ostringstream text;
  write_entity_file(text, table);
  const std::string path = table_path();
  table_temp_file temp(path);
  if (!temp.created()) {
    report("File " + path + " couldn't be opened");
    return false;
  }
  if (!temp.commit(std::move(text).str())) {
    report("File " + path + " couldn't be written");
    return false;
  }
  return true;
}

bool store_table(const code_point_map& table, bool inputs_complete) {
  const std::string path = table_path();
  remove_stale_temp_files(path);
  struct stat info{};
  if (!inputs_complete && lstat(path.c_str(), &info) == 0) {
    report("File " + path + " left as it was, since an input file failed");
    return false;
  }
  return replace_table_file(table);
}
