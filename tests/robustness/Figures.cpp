/*
 * Prints each figure with a "[figures]" prefix, and appends it unprefixed to the file
 * VELKAR_FIGURES names when that is set and non-empty.
 */
#include "tests/robustness/Figures.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace velkar::test {

void ReportFigure(const std::string& line) {
    std::cout << "[figures] " << line << std::endl;
    if (const char* file = std::getenv("VELKAR_FIGURES"); file && *file)
        std::ofstream(file, std::ios::app) << line << '\n';
}

} // namespace velkar::test
