#pragma once
#include <string>
#include <vector>

#include "base/result.h"
#include "imaging/colour_map.h"
#include "imaging/palette.h"
#include "imaging/picture.h"

namespace pw {

using QuantizeResult = Result<Palette256>;

// One palette made for all frames of the pictures together (libimagequant), for a new animation.
// Its colours take the indices that are neither avoided nor the transparent index (which is kept
// free only when some pixel is at least half transparent); those stay black. Pixels are seen as
// MapPicture sees them, over black.
QuantizeResult OptimalPalette(const std::vector<const Picture*>& pictures, const MapOptions& options);

}  // namespace pw
