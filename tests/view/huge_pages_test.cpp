// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kStretches = 8;

// An anonymous mapping with kStretches aligned huge-page stretches in it.
struct Mapping {
  char* base = nullptr;
  char* at = nullptr;
  size_t size = (kStretches + 1) * kHuge;
  Mapping() {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base = static_cast<char*>(p);
    at = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + kHuge - 1) / kHuge * kHuge);
  }
  ~Mapping() {
    if (base) munmap(base, size);
  }
};

// A field of the mapping that holds ADDRESS in /proc/self/smaps, in kB.
long smapsField(const void* address, const std::string& field) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  const auto a = reinterpret_cast<uintptr_t>(address);
  while (std::getline(smaps, line)) {
    unsigned long from = 0, to = 0;
    // A mapping's line has its first colon (in the device) after a space,
    // a field's ("Rss:") before any.
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
      inside = from <= a && a < to;
    } else if (inside && line.rfind(field + ":", 0) == 0) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// Where the kernel collapses memory into a huge page when asked (Linux 6.1
// on, huge pages not turned off).
bool collapses() {
  Mapping m;
  if (!m.at) return false;
  std::memset(m.at, 1, kHuge);
  return madvise(m.at, kHuge, 25 /* MADV_COLLAPSE */) == 0;
}

}  // namespace

TEST(HugePages, MemoryInUseMovesIntoHugePagesAndKeepsItsBytes) {
  if (!collapses()) GTEST_SKIP() << "this kernel collapses no memory on request";
  Mapping m;
  ASSERT_NE(m.at, nullptr);
  for (size_t i = 0; i < kStretches * kHuge; ++i) m.at[i] = static_cast<char>(i * 7 + i / 4096);
  if (smapsField(m.at, "AnonHugePages") != 0) GTEST_SKIP() << "huge pages from the first write here";
  EXPECT_GE(view::packIntoHugePages(), kStretches);
  EXPECT_EQ(smapsField(m.at, "AnonHugePages"), long(kStretches * kHuge / 1024));
  for (size_t i = 0; i < kStretches * kHuge; ++i)
    if (m.at[i] != static_cast<char>(i * 7 + i / 4096)) FAIL() << "byte " << i << " changed";
}

// A stretch barely used stays in small pages: packing must not make the
// program hold more memory than it uses.
TEST(HugePages, MemoryMostlyUnusedIsLeftAsItIs) {
  if (!collapses()) GTEST_SKIP() << "this kernel collapses no memory on request";
  Mapping m;
  ASSERT_NE(m.at, nullptr);
  // Three quarters of each stretch written: below what is worth a huge page.
  for (size_t s = 0; s < kStretches; ++s) std::memset(m.at + s * kHuge, 1, kHuge / 4 * 3);
  long before = smapsField(m.at, "Rss");
  if (smapsField(m.at, "AnonHugePages") != 0) GTEST_SKIP() << "huge pages from the first write here";
  view::packIntoHugePages();
  EXPECT_EQ(smapsField(m.at, "AnonHugePages"), 0);
  EXPECT_EQ(smapsField(m.at, "Rss"), before);
  EXPECT_EQ(before, long(kStretches * kHuge / 4 * 3 / 1024));
  EXPECT_EQ(m.at[kHuge / 4 * 3 - 1], 1);
  EXPECT_EQ(m.at[kHuge / 4 * 3], 0);
}

TEST(HugePages, AStopAskedForEndsThePackBeforeItBegins) {
  Mapping m;
  ASSERT_NE(m.at, nullptr);
  std::memset(m.at, 1, kStretches * kHuge);
  std::stop_source source;
  source.request_stop();
  EXPECT_EQ(view::packIntoHugePages(source.get_token()), 0u);
  EXPECT_EQ(smapsField(m.at, "AnonHugePages"), 0);
}
