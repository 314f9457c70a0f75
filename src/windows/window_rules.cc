/*
 * Pure geometry and pixel rules for the skinned windows, with no toolkit calls: window placement
 * on a work area, show commands, title-band layout and resize hit zones. AlphaCoverage turns an
 * ARGB32 picture into covering rectangles for a window shape. RefreshAlphaCopy keeps a per-pixel
 * alpha copy and reports change, so a caller can rebuild that shape only when the alpha differs.
 */
#include "windows/window_rules.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ardentia {

// Example: a work area 0..100 and width 41 give (100-41)/2 = 29; width 103 gives -3/2 = -1, so the
// window hangs out 1 pixel on the left and 2 on the right.
PixelPoint CentredPosition(const PixelRect& work, PixelSize size) {
  // C++ integer division truncates towards zero, as the placement requires.
  return {(work.right - size.width - work.left) / 2 + work.left,
          (work.bottom - size.height - work.top) / 2 + work.top};
}

PixelPoint PlaceOnWorkArea(const PixelRect& work, PixelSize size, const PixelRect& reach) {
  PixelPoint at = CentredPosition(work, size);
  if (size.width > work.Width()) {
    // `reach` is in client coordinates, so subtracting reach.left turns the screen x where reach
    // should start into the window's own x; e.g. work 0..800, reach 100..700 gives 0 + 100 - 100 =
    // 0.
    at.x = reach.Width() <= work.Width()
               ? work.left + (work.Width() - reach.Width()) / 2 - reach.left
               : work.right - reach.right;
  }
  if (size.height > work.Height()) {
    at.y = reach.Height() <= work.Height()
               ? work.top + (work.Height() - reach.Height()) / 2 - reach.top
               : work.top - reach.top;
  }
  return at;
}

PixelSize FitToWorkArea(PixelSize size, const PixelRect& work) {
  // An empty work area returns `size` unchanged rather than shrinking the window to nothing.
  if (work.IsEmpty()) return size;
  return {std::min(size.width, work.Width()), std::min(size.height, work.Height())};
}

ShowCommand SkinShowCommand(bool show, bool minimized) {
  if (!show) return ShowCommand::kHide;
  return minimized ? ShowCommand::kRestore : ShowCommand::kShow;
}

TitleBandPlacement PlaceTitleBand(int title_height, PixelSize logo) {
  TitleBandPlacement p;
  p.logo_x = 3.0;
  // Centres the logo in the band; a logo taller than the band gives a negative y and overhangs
  // above and below.
  p.logo_y = (title_height - logo.height) * 0.5;
  // The caption starts 3 pixels after the logo; with no logo (width 0) it starts at 6.0, with a
  // 20-pixel logo at 26.0.
  p.caption_x = 3.0 + (logo.width + 3);
  return p;
}

HitZone ResizeZoneAt(const PixelRect& c, int border, int x, int y) {
  // The corner squares are always 10 pixels, whatever `border` is, so they can be larger or
  // smaller than the edge bands.
  if (x <= c.left + 10 && y <= c.top + 10) return kHitTopLeft;
  if (x >= c.right - 10 && y <= c.top + 10) return kHitTopRight;
  if (x <= c.left + 10 && y >= c.bottom - 10) return kHitBottomLeft;
  if (x >= c.right - 10 && y >= c.bottom - 10) return kHitBottomRight;
  if (x <= c.left + border) return kHitLeft;
  if (x >= c.right - border) return kHitRight;
  if (y <= c.top + border) return kHitTop;
  if (y >= c.bottom - border) return kHitBottom;
  return kHitNone;
}

const char* ResizeZoneCursor(HitZone zone) {
  switch (zone) {
    case kHitLeft:
    case kHitRight: return "ew-resize";
    case kHitTop:
    case kHitBottom: return "ns-resize";
    case kHitTopLeft:
    case kHitBottomRight: return "nwse-resize";
    case kHitTopRight:
    case kHitBottomLeft: return "nesw-resize";
    default: return "default";
  }
}

std::vector<PixelRect> AlphaCoverage(const std::uint8_t* data, int width, int height,
                                     int stride, unsigned min_alpha) {
  // Each row is split into runs of pixels at or above `min_alpha`; the rectangles are only merged
  // downwards when the row's whole list of runs equals the open rectangles'. E.g. rows "##.." and
  // "##.." give one 2x2 rectangle, and a third row ".##." opens a new rectangle.
  std::vector<PixelRect> out;
  if (data == nullptr || width <= 0 || height <= 0) return out;
  // Runs of the row above that may still grow downwards: indexes into `out`.
  std::vector<size_t> open, next_open;
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < height; ++y) {
    runs.clear();
    const std::uint8_t* row = data + static_cast<size_t>(y) * stride;
    int x = 0;
    while (x < width) {
      std::uint32_t word;
      // memcpy reads the word without an unaligned access; the alpha is its top byte.
      std::memcpy(&word, row + x * 4, 4);
      if ((word >> 24) < min_alpha) {
        ++x;
        continue;
      }
      const int start = x;
      do {
        ++x;
        // Stops at the row's end so no pixel past `width` is read.
        if (x == width) break;
        std::memcpy(&word, row + x * 4, 4);
      } while ((word >> 24) >= min_alpha);
      runs.emplace_back(start, x);
    }
    // A row with exactly the runs of the row above extends its rectangles; any other row
    // starts new ones.
    bool same = runs.size() == open.size();
    for (size_t i = 0; same && i < runs.size(); ++i) {
      const PixelRect& r = out[open[i]];
      same = r.left == runs[i].first && r.right == runs[i].second;
    }
    if (same) {
      // `bottom` is exclusive, so the rectangle now covers row y.
      for (size_t i : open) out[i].bottom = y + 1;
      continue;
    }
    next_open.clear();
    for (const auto& [l, r] : runs) {
      next_open.push_back(out.size());
      out.push_back({l, y, r, y + 1});
    }
    // Rectangles of the previous row that do not match stay in `out` as they are; only the new
    // ones may grow.
    open.swap(next_open);
  }
  return out;
}

namespace {

// The alphas of `count` pixels into `copy`; whether any of them differed. Runs on every
// paint of a translucent window, over the whole picture: sixteen pixels a step where the
// processor has SSE2 (every x86-64 has).
bool RefreshAlphaRow(const std::uint8_t* row, std::uint8_t* copy, int count) {
  int x = 0;
  bool differs = false;
#if defined(__SSE2__)
  __m128i seen = _mm_setzero_si128();
  for (; x + 16 <= count; x += 16) {
    const std::uint8_t* p = row + static_cast<size_t>(x) * 4;
    // Shifting each 32-bit pixel right by 24 leaves its alpha alone in the low byte.
    const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 24);
    const __m128i a1 = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), 24);
    const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), 24);
    const __m128i a3 = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 24);
    // Values of at most 255 pass both packs unsaturated, giving the 16 alphas as bytes in pixel
    // order.
    const __m128i alphas =
        _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
    __m128i* out = reinterpret_cast<__m128i*>(copy + x);
    // `seen` collects the XOR of old and new alphas; any non-zero byte means some pixel changed.
    seen = _mm_or_si128(seen, _mm_xor_si128(alphas, _mm_loadu_si128(out)));
    _mm_storeu_si128(out, alphas);
  }
  differs = _mm_movemask_epi8(_mm_cmpeq_epi8(seen, _mm_setzero_si128())) != 0xFFFF;
#endif
  // Handles the pixels left over after the 16-pixel steps, or every pixel without SSE2.
  for (; x < count; ++x) {
    std::uint32_t word;
    std::memcpy(&word, row + static_cast<size_t>(x) * 4, 4);
    const auto a = static_cast<std::uint8_t>(word >> 24);
    differs = differs || a != copy[x];
    copy[x] = a;
  }
  return differs;
}

}  // namespace

bool RefreshAlphaCopy(const std::uint8_t* data, int width, int height, int stride,
                      std::vector<std::uint8_t>& alpha) {
  if (data == nullptr || width <= 0 || height <= 0) {
    // For an empty image the copy is cleared, and this counts as a change only if it held
    // anything.
    const bool had = !alpha.empty();
    alpha.clear();
    return had;
  }
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  bool changed = alpha.size() != size;
  // A new size resets the copy to zeros; the rows are then filled below, and `changed` is already
  // true.
  if (changed) alpha.assign(size, 0);
  for (int y = 0; y < height; ++y) {
    // Kept apart from `changed` so that every row is still copied after the first difference is
    // found.
    const bool row_changed = RefreshAlphaRow(data + static_cast<size_t>(y) * stride,
                                             alpha.data() + static_cast<size_t>(y) * width, width);
    changed = changed || row_changed;
  }
  return changed;
}

}  // namespace ardentia
