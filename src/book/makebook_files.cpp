#include "book/makebook_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "usi/output_lock.h"
#include "usi/text_file.h"

namespace Book {

namespace {

// A link is replaced through its target, so that the link itself stays.
std::string resolved_target(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string resolved(real);
  // realpath allocated this buffer with malloc, so it is released with free.
  std::free(real);
  return resolved;
}

// "a/b.db" gives "a", "b.db" gives "." and "/b.db" gives "/".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target's own permissions when it exists, else those a new file would get.
mode_t final_mode(const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Set while the globals are built, before any book is written.
const std::time_t process_start = std::time(nullptr);

// The names mkstemp makes of the prefix: six letters or digits after it.
bool is_temp_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A write killed part-way leaves its temporary file behind. Only those older than this
// process go: a write of another engine that runs now keeps its own.
void remove_stale_temp_files(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!is_temp_name(name, prefix)) continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < process_start)
      unlink(path.c_str());
  }
  closedir(dir);
}

bool sync_file(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  // close comes first in the test so that it also runs after a failed fsync.
  return close(fd) == 0 && synced;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // A file that does not exist yet is the same as no other, so a new output passes.
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool is_readable_file(const std::string& path) {
  return !USI::refuse_irregular_file(path) && std::ifstream(path).good();
}

SafeFileWriter::SafeFileWriter(const std::string& path) : target_(resolved_target(path)) {
  const std::string folder = folder_of(target_);
  const std::string prefix = "." + base_name_of(target_) + ".";
  remove_stale_temp_files(folder, prefix);
  std::string pattern = folder + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return;
  close(fd);
  temp_path_ = name.data();
  out_.open(temp_path_, std::ios::binary | std::ios::trunc);
}

SafeFileWriter::~SafeFileWriter() {
  if (out_.is_open()) out_.close();
  if (!committed_ && !temp_path_.empty()) unlink(temp_path_.c_str());
}

bool SafeFileWriter::commit() {
  if (!ok()) return false;
  out_.flush();
  const bool written = bool(out_);
  out_.close();
  if (!written || out_.fail() || !sync_file(temp_path_)) return false;
  // mkstemp creates the file for its owner only, so the mode is set before the rename shows it
  // under the target's name.
  if (chmod(temp_path_.c_str(), final_mode(target_)) != 0) return false;
  if (rename(temp_path_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

void report_write_failure(const std::string& path) {
  // A missing folder is the usual cause, and one that the user mends differently.
  struct stat st;
  const std::string folder = folder_of(path);
  const bool no_folder     = stat(folder.c_str(), &st) != 0 && errno == ENOENT;
  write_line("info string Error! : can't write file : " + path +
             (no_folder ? " , the folder " + folder + " does not exist" : ""));
}

}  // namespace Book
