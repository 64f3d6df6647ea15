// A fresh temporary folder for one test, removed with everything in it when the test ends:
// the working directory of an engine under test and the files it reads and writes.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

struct ScratchFolder {
  std::filesystem::path path;

  explicit ScratchFolder(const std::string& prefix = "engine-test") {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(templ.data())) path = templ;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&)            = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Writes the text as it stands (no line end is added) and returns the file's path.
  std::string write(const std::string& name, const std::string& text) const {
    const std::filesystem::path p = path / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::vector<std::string> lines(const std::string& name) const {
    std::ifstream in(path / name);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }
};
