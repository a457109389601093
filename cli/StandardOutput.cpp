/*
 * Takes std::cout's place with a 64 KiB put area that goes to descriptor 1 through write(2) when
 * it fills or when the stream syncs. The destructor writes out what is left and gives std::cout
 * its old buffer back. The errno of the first failing write is kept in error_, and no later write
 * is attempted.
 */
#include "cli/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace velkar::cli {

StandardOutput::StandardOutput() {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    previous_ = std::cout.rdbuf(this);
}

StandardOutput::~StandardOutput() {
    drain();
    std::cout.rdbuf(previous_);
}

bool StandardOutput::drain() {
    const char* at = pbase();
    while (error_ == 0 && at < pptr()) {
        // A short write moves `at` forward and the loop writes the rest. EINTR retries, and a zero
        // return is recorded as EIO so the loop cannot spin.
        const ssize_t n = ::write(STDOUT_FILENO, at, static_cast<std::size_t>(pptr() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error_ = n < 0 ? errno : EIO;
        else at += n;
    }
    // The put area is reset even after a failure, so later output is dropped instead of filling
    // the buffer.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // An EOF argument only asks for a flush, and not_eof reports that the flush worked.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int StandardOutput::sync() { return drain() ? 0 : -1; }

} // namespace velkar::cli
