/*
 * Checks KeyBuffer, a queue that takes whole keystrokes and gives them back as single codes. A
 * keystroke with a nonzero code takes one read; one with code 0 takes two, the 0 and then its scan
 * code. Available, Peek, Clear and CodesTaken therefore have to allow for a key that is half read.
 * Further tests cover the size limit and the order of keys while the buffer wraps and grows.
 */
#include "pc/key_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace fl {
namespace {

// Stops on Available and not on a 0, because 0 is also the first half of an extended key.
std::vector<int> ReadAll(KeyBuffer& keys) {
  std::vector<int> codes;
  while (keys.Available()) codes.push_back(keys.Read());
  return codes;
}

TEST(KeyBuffer, ExtendedKeyIsReadAsZeroThenItsScanCode) {
  KeyBuffer keys;
  keys.Push({'a', 0});
  keys.Push({0, 0x48});
  keys.Push({'b', 0});
  EXPECT_EQ(keys.Read(), 'a');
  EXPECT_EQ(keys.Read(), 0);
  // The scan code waits as a key of its own.
  EXPECT_TRUE(keys.Available());
  EXPECT_EQ(keys.Read(), 0x48);
  EXPECT_EQ(keys.Read(), 'b');
  EXPECT_FALSE(keys.Available());
  // Counts codes, not keys: three keystrokes took four reads.
  EXPECT_EQ(keys.CodesTaken(), 4u);
  // Reading an empty buffer gives 0 and takes nothing.
  EXPECT_EQ(keys.Read(), 0);
  EXPECT_EQ(keys.CodesTaken(), 4u);
}

TEST(KeyBuffer, PeekShowsWhatTheNextReadsTakeAndTakesNothing) {
  KeyBuffer keys;
  Keystroke next{1, 1};
  EXPECT_FALSE(keys.Peek(next));
  keys.Push({'a', 0});
  keys.Push({0, 0x48});
  // What each peek shows before the read that follows it.
  const struct {
    // In the third step the extended key is half read, so its scan code is shown in code with scan
    // 0, as if it were a plain key.
    uint8_t code, scan, read;
  } steps[] = {{'a', 0, 'a'}, {0, 0x48, 0}, {0x48, 0, 0x48}};
  for (const auto& s : steps) {
    ASSERT_TRUE(keys.Peek(next));
    EXPECT_EQ(next.code, s.code);
    EXPECT_EQ(next.scan, s.scan);
    const uint64_t taken = keys.CodesTaken();
    ASSERT_TRUE(keys.Peek(next));
    EXPECT_EQ(keys.CodesTaken(), taken) << "a peek takes nothing";
    EXPECT_EQ(keys.Read(), s.read);
  }
  EXPECT_FALSE(keys.Peek(next));
}

TEST(KeyBuffer, BoundedBufferDropsKeysWhileFull) {
  KeyBuffer keys(15);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(keys.Push({static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(keys.Push({'X', 0}));
  EXPECT_EQ(keys.Read(), 'a');
  // One read made room for one key, so this push fits and the next is refused.
  EXPECT_TRUE(keys.Push({'Y', 0}));
  EXPECT_FALSE(keys.Push({'Z', 0}));
  std::vector<int> expected;
  for (int i = 1; i < 15; ++i) expected.push_back('a' + i);
  expected.push_back('Y');
  EXPECT_EQ(ReadAll(keys), expected);
}

TEST(KeyBuffer, UnboundedBufferKeepsOrderWhileGrowingAcrossTheWrap) {
  // A limit of 0 means none: each round adds three keys and reads two, so 200 are waiting at the
  // end and no push may fail.
  KeyBuffer keys(0);
  std::vector<int> expected;
  std::vector<int> got;
  int next = 0;
  // Reads lag behind pushes so the ring wraps before each growth.
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 3; ++i) {
      // Codes run from 1 to 251. A 0 would be read back as an extended key and take two reads.
      ASSERT_TRUE(keys.Push({static_cast<uint8_t>(next % 251 + 1), 0}));
      expected.push_back(next % 251 + 1);
      ++next;
    }
    got.push_back(keys.Read());
    got.push_back(keys.Read());
  }
  for (int c : ReadAll(keys)) got.push_back(c);
  EXPECT_EQ(got, expected);
}

TEST(KeyBuffer, ReserveKeepsWhatWaits) {
  KeyBuffer keys(0);
  keys.Push({'a', 0});
  keys.Push({0, 0x50});
  keys.Read();
  keys.Reserve(1000);
  keys.Push({'c', 0});
  EXPECT_EQ(ReadAll(keys), (std::vector<int>{0, 0x50, 'c'}));
}

TEST(KeyBuffer, ClearDropsWaitingKeysAndAPendingScanCode) {
  KeyBuffer keys;
  keys.Push({0, 0x4B});
  keys.Push({'q', 0});
  // Takes the first half, so Clear finds a scan code still pending besides the waiting key.
  EXPECT_EQ(keys.Read(), 0);
  keys.Clear();
  EXPECT_FALSE(keys.Available());
  // Dropped codes do not count as taken; the one read before Clear does.
  EXPECT_EQ(keys.CodesTaken(), 1u);
  keys.Push({'z', 0});
  EXPECT_EQ(ReadAll(keys), (std::vector<int>{'z'}));
}

}  // namespace
}  // namespace fl
