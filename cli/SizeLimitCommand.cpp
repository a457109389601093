#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/FileLoading.h"
#include "model/SizeLimitWriter.h"

namespace velkar::cli {

int RunSetSizeLimit(const SizeLimitOptions& options, std::ostream& out) {
    CollisionFile f = LoadFile(options.file, ParseDepth::Checked);
    const float written = SaveSizeLimit(f, options.text);
    out << "SizeLimit " << FloatText(written) << " written at offset "
        << static_cast<std::int64_t>(f.DataOffset) + layout::kSizeLimit << '\n';
    return 0;
}

} // namespace velkar::cli
