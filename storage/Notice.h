#pragma once
// What the durable-file code noticed and went on without: a view passes it on
// to the user.
#include <functional>
#include <string>

namespace velkar {

using NoticeHandler = std::function<void(const std::string& text)>;

// Makes `handler` receive every later notice (none when it is empty) and
// returns the handler it replaced.
NoticeHandler SetNoticeHandler(NoticeHandler handler);

// Passes `text` to the handler in place, if there is one. Never throws.
void Notice(const std::string& text) noexcept;

} // namespace velkar
