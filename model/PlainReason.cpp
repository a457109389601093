#include "model/PlainReason.h"

#include <string_view>

#include "model/FormatError.h"
#include "text/TextError.h"

namespace velkar {
namespace {

bool Says(const std::exception& e, std::string_view words) {
    return std::string_view(e.what()).find(words) != std::string_view::npos;
}

} // namespace

std::string PlainReason(const std::exception& e) {
    if (dynamic_cast<const FileChangedError*>(&e))
        return "Another program changed this file after it was opened. Nothing was changed; "
               "reload the file to see it as it is now, then try again.";
    if (dynamic_cast<const FileError*>(&e))
        return "The file could not be read or written. Check that it still exists and that you may change it.";
    if (dynamic_cast<const FormatError*>(&e) || dynamic_cast<const TextError*>(&e)) {
        if (Says(e, "past the end") || Says(e, "before the start"))
            return "This file is damaged: a part of it points past its end. Nothing was changed.";
        if (Says(e, "overflows") || Says(e, "2 GiB"))
            return "This file is damaged or too large: it holds counts or offsets too big to work with. "
                   "Nothing was changed.";
        if (Says(e, "32-bit float"))
            return "This file holds a number too large to work with. Nothing was changed.";
        return "This file is damaged or is not a collision file. Nothing was changed.";
    }
    return "Something went wrong. Nothing was changed.";
}

} // namespace velkar
