#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace velkar::fuzz {

// Ends the run as a crash, saying `what`, when a property that must hold
// does not: the fuzzer then keeps the input that showed it.
inline void Require(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what.c_str());
    std::abort();
}

} // namespace velkar::fuzz
