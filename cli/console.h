#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

namespace tickwell::cli {

// Whole lines to standard output and standard error, from any thread, never mixed.
class Console {
 public:
  void Out(std::string_view line) { Write(stdout, line); }
  void Err(std::string_view line) { Write(stderr, line); }

 private:
  void Write(std::FILE* stream, std::string_view line) {
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
  }

  std::mutex mutex_;
};

}  // namespace tickwell::cli
