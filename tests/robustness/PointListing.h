#pragma once
#include "model/CollisionFile.h"
#include "search/CollisionSearch.h"

namespace velkar::test {

struct GroundPoint {
    float x, z;
};

// The centre of the first cell whose search lists a record of `kind`; fails
// the running test when no cell does.
GroundPoint PointListing(const CollisionFile& file, layout::CollisionKind kind);

// The list of `kind` in `result`.
const ResultList& ListOf(const SearchResult& result, layout::CollisionKind kind);

} // namespace velkar::test
