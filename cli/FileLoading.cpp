#include "cli/FileLoading.h"

#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"

namespace velkar::cli {

CollisionFile LoadFile(const std::string& path) {
    try {
        return LoadCollisionFile(path);
    } catch (const FormatError& e) {
        throw FormatError(path + ": " + e.what(), e.offset());
    }
}

} // namespace velkar::cli
