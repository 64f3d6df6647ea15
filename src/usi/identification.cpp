#include "usi/identification.h"

#include "usi/text_file.h"

std::string engine_identification_text() {
  USI::TextFileReader in("engine_name.txt");
  if (!in.is_open()) {
    const char* word_size = sizeof(void*) == 8 ? " 64" : " 32";
    return std::string("id name Quorvanta Deduzavo 4.88") + word_size +
           "noSSE\nid author by vornakel\n";
  }
  // A line the file does not have keeps its default; an empty line gives an empty text.
  std::string name = "default engine", author = "default author", line;
  if (in.read_line(line)) {
    name = line;
    if (in.read_line(line)) author = line;
  }
  return "id name " + name + "\nid author " + author + "\n";
}
