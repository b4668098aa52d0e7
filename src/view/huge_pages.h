// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory a large log takes, held in huge pages.
#include <cstddef>
#include <stop_token>

namespace view {

// Moves each stretch of the process's private anonymous memory that is one
// huge page long, aligned and (all but an eighth) in use into one
// transparent huge page. A log of a million contacts holds some hundreds of
// megabytes for as long as the program runs; in 4 kB pages that is 512
// times the page-table entries, and some virtual machines charge every
// wake-up of the process by them. Stretches mostly unused are left alone,
// so nothing grows. Gives the count moved; 0 where the kernel cannot do it.
size_t packIntoHugePages(std::stop_token stop = {});

}  // namespace view
