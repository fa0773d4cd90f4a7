// The page's speed measurement run natively, for tests/web/bench.mjs to set
// beside the page's: the same exported calls (page_bench.cpp), replayed in
// the order the script sends them on standard input, one a line:
//   start | new GRANULARITY SEED | redraw TURNS | view X Y Z
// For each line it prints the call's time in milliseconds and the screen's
// checksum after it, so that the script can tell both made the same pictures.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

extern "C" {
void fl_bench_start();
void fl_bench_new_landscape(int granularity, uint32_t seed);
void fl_bench_redraw(int turns);
void fl_bench_view(int aboutX, int aboutY, int aboutZ);
uint32_t fl_bench_screen_sum();
}

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string call;
    words >> call;
    long long a = 0, b = 0, c = 0;
    words >> a >> b >> c;
    const auto start = std::chrono::steady_clock::now();
    if (call == "start") {
      fl_bench_start();
    } else if (call == "new") {
      fl_bench_new_landscape(static_cast<int>(a), static_cast<uint32_t>(b));
    } else if (call == "redraw") {
      fl_bench_redraw(static_cast<int>(a));
    } else if (call == "view") {
      fl_bench_view(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
    } else {
      std::cerr << "native_page_bench: unknown call '" << line << "'\n";
      return 2;
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %u\n", took.count(), fl_bench_screen_sum());
    // The script waits for each answer before it goes on.
    std::fflush(stdout);
  }
  return 0;
}
