#pragma once
#include <exception>
#include <string>

namespace velkar {

// The first sentence a user reads when a command on a collision file failed
// with `e`: what the failure means for them and what to do, without the
// format's terms (those stay in e.what(), shown as the details). Never fails.
std::string PlainReason(const std::exception& e);

} // namespace velkar
