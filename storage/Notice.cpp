#include "storage/Notice.h"

#include <mutex>
#include <utility>

namespace velkar {
namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

NoticeHandler& Handler() {
    static NoticeHandler handler;
    return handler;
}

} // namespace

NoticeHandler SetNoticeHandler(NoticeHandler handler) {
    const std::lock_guard<std::mutex> held(HandlerLock());
    return std::exchange(Handler(), std::move(handler));
}

void Notice(const std::string& text) noexcept {
    try {
        const std::lock_guard<std::mutex> held(HandlerLock());
        if (Handler()) Handler()(text);
    } catch (...) {
        // A notice that cannot be passed on is lost; the work it was about goes on.
    }
}

} // namespace velkar
