#pragma once
#include <cstddef>

namespace velkar {

// Where the user saw a record: entry `Number` of its kind's list in the
// search at the point (X, Z).
struct ListedEntry {
    float X = 0, Z = 0;     // the point searched
    std::size_t Number = 0; // the entry's number in its kind's list, from 1
};

} // namespace velkar
