#pragma once
// How a check keeps what it finds: every problem counted, the first of them
// listed with their messages.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/FileCheck.h"

namespace velkar {

class ProblemCollector {
public:
    // Adds to `report`, listing at most `limit` problems.
    ProblemCollector(FileCheckReport& report, std::size_t limit) : report_(report), limit_(limit) {}

    // Counts a problem; `message()` composes its text only while it is
    // still listed, since a broken grid can hold millions of them.
    template <class Message>
    void add(std::int64_t offset, Message message) {
        ++report_.problemCount;
        if (report_.problems.size() < limit_) report_.problems.push_back({offset, message()});
    }

    // Adds the problems of `later`, found after all of this report's.
    void append(FileCheckReport&& later) {
        for (FileProblem& p : later.problems) {
            if (report_.problems.size() >= limit_) break;
            report_.problems.push_back(std::move(p));
        }
        report_.problemCount += later.problemCount;
    }

private:
    FileCheckReport& report_;
    std::size_t limit_;
};

// "0x" and the two hexadecimal digits of `value`, as problems show bytes.
inline std::string HexByte(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {'0', 'x', kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

} // namespace velkar
