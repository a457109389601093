#include "cli/FileLoading.h"

#include "model/FormatError.h"

namespace velkar::cli {

CollisionFile LoadFile(const std::string& path, ParseDepth depth) {
    try {
        return LoadCollisionFile(path, SystemFileSystem(), depth);
    } catch (const FormatError& e) {
        throw FormatError(path + ": " + e.what(), e.offset());
    }
}

} // namespace velkar::cli
