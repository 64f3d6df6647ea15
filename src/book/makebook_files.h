// The file safety of the book commands: a writer that builds a file under a temporary name in
// the target's folder and puts it in place only when every byte reached the disk, and the
// identity test that keeps a command from writing over one of its own inputs.
#pragma once
#include <fstream>
#include <string>

namespace Book {

// Same device and inode: "./a.db" and "a.db", or two links of one file. False when either
// does not exist.
bool same_file(const std::string& a, const std::string& b);
// A regular file that can be opened for reading; anything else there is named in an
// "info string" line.
bool is_readable_file(const std::string& path);

class SafeFileWriter {
 public:
  // Opens the temporary file; ok() tells whether that worked.
  explicit SafeFileWriter(const std::string& path);
  SafeFileWriter(const SafeFileWriter&)            = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;
  // Without a successful commit the temporary file is removed and the target stays as it was.
  ~SafeFileWriter();

  bool ok() const { return !temp_path_.empty() && bool(out_); }
  std::ostream& stream() { return out_; }
  // Flushes, syncs and closes the file, then renames it over the target; false when any step
  // failed, the target then unchanged.
  bool commit();

 private:
  std::string target_;
  std::string temp_path_;
  std::ofstream out_;
  bool committed_ = false;
};

// "info string Error! : can't write file : " and the path, under the output lock; when the
// path's folder is missing, the line says so.
void report_write_failure(const std::string& path);

}  // namespace Book
