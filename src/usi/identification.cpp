#include "usi/identification.h"

#include <fstream>

#include "usi/strings.h"

std::string engine_identification_text() {
  std::ifstream in("engine_name.txt");
  if (!in) {
    const char* word_size = sizeof(void*) == 8 ? " 64" : " 32";
    return std::string("id name Quorvanta Deduzavo 4.88") + word_size +
           "noSSE\nid author by vornakel\n";
  }
  // A line the file does not have keeps its default; an empty line gives an empty text.
  std::string name = "default engine", author = "default author", line;
  if (USI::read_trimmed_line(in, line)) {
    name = line;
    if (USI::read_trimmed_line(in, line)) author = line;
  }
  return "id name " + name + "\nid author " + author + "\n";
}
