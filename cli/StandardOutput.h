#pragma once
// klztool's standard output: a buffer for std::cout that writes to
// descriptor 1 and keeps the reason why a write failed, so that the message
// about it can say why ("No space left on device", "Broken pipe").
#include <array>
#include <streambuf>

namespace velkar::cli {

class StandardOutput : public std::streambuf {
public:
    // Puts itself under std::cout; the destructor puts the old buffer back,
    // after writing out what is left.
    StandardOutput();
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // The errno of the first write that failed, or 0 when none did. After a
    // failure nothing more is written, and the stream reports each write as
    // failed.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes what the buffer holds; false once a write has failed.
    bool drain();

    std::array<char, 1 << 16> buffer_{};
    std::streambuf* previous_ = nullptr;
    int error_ = 0;
};

} // namespace velkar::cli
