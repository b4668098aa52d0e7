// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25  // Linux 6.1
#endif

namespace view {

namespace {

struct Range {
  uintptr_t from, to;
};

size_t hugePageSize() {
  size_t size = 0;
  if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
    if (std::fscanf(f, "%zu", &size) != 1) size = 0;
    std::fclose(f);
  }
  return size;
}

// Private anonymous mappings that are written to: the heap and what malloc
// maps for large blocks. Gathered before any is touched, as a collapse may
// split them.
std::vector<Range> anonymousMemory() {
  // Address space only reserved (as sanitizers do) is never this large in use.
  constexpr uintptr_t kReservedOnly = uintptr_t{1} << 30;
  std::vector<Range> ranges;
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return ranges;
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0, inode = 0;
    char perms[5] = {};
    int nameAt = 0;
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %lu %n", &from, &to, perms, &inode, &nameAt) < 4) continue;
    const char* name = line + nameAt;
    bool unnamed = *name == '\n' || *name == '\0' || std::strncmp(name, "[heap]", 6) == 0;
    if (std::strcmp(perms, "rw-p") == 0 && inode == 0 && unnamed && to - from < kReservedOnly)
      ranges.push_back({from, to});
  }
  std::fclose(maps);
  return ranges;
}

}  // namespace

size_t packIntoHugePages(std::stop_token stop) {
  const size_t huge = hugePageSize(), page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  if (huge <= page || huge % page != 0) return 0;
  std::vector<unsigned char> resident(huge / page);
  const size_t enough = resident.size() - resident.size() / 8;
  size_t packed = 0;
  for (const Range& r : anonymousMemory()) {
    for (uintptr_t at = (r.from + huge - 1) / huge * huge; at + huge <= r.to; at += huge) {
      if (stop.stop_requested()) return packed;
      void* stretch = reinterpret_cast<void*>(at);
      if (mincore(stretch, huge, resident.data()) != 0) continue;
      size_t used = 0;
      for (unsigned char c : resident) used += c & 1;
      if (used < enough) continue;
      // No lasting advice on the range: a page freed and used again later
      // must not come back as two megabytes.
      if (madvise(stretch, huge, MADV_COLLAPSE) == 0)
        ++packed;
      else if (errno == EINVAL)
        break;  // not for this mapping, or not on this kernel
    }
  }
  return packed;
}

}  // namespace view
