// A console device over bytes in memory: what it is given to read, and what
// was written to it.
#pragma once

#include <string>
#include <string_view>

#include "console/console_device.h"

namespace fl::test {

class MemoryConsole final : public ConsoleDevice {
 public:
  // `input` must outlive the reads.  Interactive: the codes are keys typed.
  explicit MemoryConsole(std::string_view input, bool interactive = false)
      : input_(input), interactive_(interactive) {}

  void Write(std::string_view bytes) override { written += bytes; }
  void ClearScreen() override { written += "<clear>"; }
  bool Interactive() const override { return interactive_; }
  int ReadCode() override {
    if (input_.empty()) return kInputEnded;
    const auto c = static_cast<unsigned char>(input_.front());
    input_.remove_prefix(1);
    return c;
  }

  std::string written;

 private:
  std::string_view input_;
  bool interactive_;
};

}  // namespace fl::test
