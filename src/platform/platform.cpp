/*
 * Supplies the default clock seed from the host's local time, read to the microsecond.
 */
#include "platform/platform.h"

#include <sys/time.h>

#include <ctime>

namespace fl {

uint32_t Platform::ClockSeed() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  const time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  const uint32_t hundredths = static_cast<uint32_t>(tv.tv_usec / 10000);
  const uint32_t low =
      static_cast<uint32_t>(local.tm_hour) * 256u + static_cast<uint32_t>(local.tm_min);
  const uint32_t high = static_cast<uint32_t>(local.tm_sec) * 256u + hundredths;
  // At 13:05:09.42, low is 0x0D05 and high 0x092A, giving 0x092A0D05.
  return (high << 16) | low;
}

}  // namespace fl
