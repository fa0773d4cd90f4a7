// A key script from its text, for tests: a text that does not parse fails
// the test that gave it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "scripts/key_script.h"

namespace fl::test {

inline KeyScript ParsedScript(const std::string& text) {
  KeyScript script;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, script, error)) << error;
  return script;
}

}  // namespace fl::test
