#pragma once
#include <string>

namespace velkar::test {

// Prints one figure of a robustness test (faults injected, kills survived,
// files tried) and appends it to the file that VELKAR_FIGURES names, if any,
// so that a whole test run can show them together.
void ReportFigure(const std::string& line);

} // namespace velkar::test
