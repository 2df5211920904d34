#include "art.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace icon {
namespace {

// The art is laid out on a 256 x 256 grid. Everything is integer arithmetic so that every
// compiler and machine draws the same bytes.
constexpr int kGrid = 256;

struct Point {
  int x, y;
};

enum class Kind { kRoundRect, kCircle, kPolygon };

struct Layer {
  Kind kind;
  // Bounds; a circle has its centre in the middle and half the width as its radius.
  int x0, y0, x1, y1;
  int radius;  // corner radius of a rounded rectangle
  std::vector<Point> polygon;
  Rgb top, bottom;  // vertical gradient of the fill
  Rgb outline;
  int outlineWidth;  // 0: none
};

// Coordinates scaled so that grid values and sample positions meet as integers: a grid value c
// becomes c * scale, and sub-sample k of a row or column sits at (2k + 1) * kGrid.
class Scene {
 public:
  Scene(std::vector<Layer> layers, std::int64_t scale)
      : m_layers(std::move(layers)), m_scale(scale) {}

  // The colour of the topmost layer at a sample, or false where the background shows.
  bool Sample(std::int64_t px, std::int64_t py, Rgb& colour) const {
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
      if (!Contains(*layer, px, py)) continue;
      colour = IsOutline(*layer, px, py) ? layer->outline : Fill(*layer, py);
      return true;
    }
    return false;
  }

 private:
  bool Contains(const Layer& layer, std::int64_t px, std::int64_t py) const {
    const std::int64_t x0 = layer.x0 * m_scale;
    const std::int64_t y0 = layer.y0 * m_scale;
    const std::int64_t x1 = layer.x1 * m_scale;
    const std::int64_t y1 = layer.y1 * m_scale;
    switch (layer.kind) {
      case Kind::kRoundRect: {
        if (px < x0 || px >= x1 || py < y0 || py >= y1) return false;
        const std::int64_t r = layer.radius * m_scale;
        const std::int64_t cx = std::clamp(px, x0 + r, x1 - r);
        const std::int64_t cy = std::clamp(py, y0 + r, y1 - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
      }
      case Kind::kCircle: {
        const std::int64_t cx = (x0 + x1) / 2;
        const std::int64_t cy = (y0 + y1) / 2;
        const std::int64_t r = (x1 - x0) / 2;
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
      }
      case Kind::kPolygon:
        return PolygonContains(layer.polygon, px, py);
    }
    return false;
  }

  // Even-odd rule; the crossing point is compared by cross-multiplication to stay exact.
  bool PolygonContains(const std::vector<Point>& points, std::int64_t px, std::int64_t py) const {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const std::int64_t ax = points[i].x * m_scale;
      const std::int64_t ay = points[i].y * m_scale;
      const std::int64_t bx = points[j].x * m_scale;
      const std::int64_t by = points[j].y * m_scale;
      if ((ay > py) == (by > py)) continue;
      // px < ax + (py - ay) * (bx - ax) / (by - ay)
      const std::int64_t lhs = (px - ax) * (by - ay);
      const std::int64_t rhs = (py - ay) * (bx - ax);
      if (by > ay ? lhs < rhs : lhs > rhs) inside = !inside;
    }
    return inside;
  }

  // A sample is on the outline when a step of the outline's width in any of eight directions
  // leaves the shape; this works for every kind of shape alike.
  bool IsOutline(const Layer& layer, std::int64_t px, std::int64_t py) const {
    if (layer.outlineWidth == 0) return false;
    const std::int64_t w = layer.outlineWidth * m_scale;
    const std::int64_t d = w * 707 / 1000;
    const std::array<Point, 8> steps{
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
    return std::any_of(steps.begin(), steps.end(), [&](const Point& step) {
      const std::int64_t len = (step.x != 0 && step.y != 0) ? d : w;
      return !Contains(layer, px + step.x * len, py + step.y * len);
    });
  }

  Rgb Fill(const Layer& layer, std::int64_t py) const {
    const std::int64_t y0 = layer.y0 * m_scale;
    const std::int64_t span = std::max<std::int64_t>(1, (layer.y1 - layer.y0) * m_scale);
    const int t = static_cast<int>(std::clamp<std::int64_t>((py - y0) * 255 / span, 0, 255));
    auto mix = [t](std::uint8_t a, std::uint8_t b) {
      return static_cast<std::uint8_t>((a * (255 - t) + b * t + 127) / 255);
    };
    return {mix(layer.top.r, layer.bottom.r), mix(layer.top.g, layer.bottom.g),
            mix(layer.top.b, layer.bottom.b)};
  }

  std::vector<Layer> m_layers;
  std::int64_t m_scale;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPaperShade{236, 236, 236};
constexpr Rgb kPaperEdge{128, 128, 128};
constexpr Rgb kBodyTop{232, 232, 232};
constexpr Rgb kBodyBottom{160, 160, 160};
constexpr Rgb kBodyEdge{64, 64, 64};
constexpr Rgb kSlot{40, 40, 40};
constexpr Rgb kLamp{0, 192, 0};
constexpr Rgb kArrowTop{40, 100, 255};
constexpr Rgb kArrowBottom{0, 72, 208};
constexpr Rgb kArrowEdge{0, 32, 128};

Layer RoundRect(int x0, int y0, int x1, int y1, int radius, Rgb top, Rgb bottom, Rgb outline,
                int outlineWidth) {
  return {Kind::kRoundRect, x0, y0, x1, y1, radius, {}, top, bottom, outline, outlineWidth};
}

Layer Circle(int cx, int cy, int radius, Rgb fill) {
  return {Kind::kCircle,
          cx - radius,
          cy - radius,
          cx + radius,
          cy + radius,
          0,
          {},
          fill,
          fill,
          fill,
          0};
}

// The gradient runs over the polygon's own height.
Layer Polygon(std::vector<Point> points, Rgb top, Rgb bottom, Rgb outline, int outlineWidth) {
  Layer layer{Kind::kPolygon, 0, 0, 0, 0, 0, std::move(points), top, bottom, outline, outlineWidth};
  const auto [low, high] =
      std::minmax_element(layer.polygon.begin(), layer.polygon.end(),
                          [](const Point& a, const Point& b) { return a.y < b.y; });
  layer.y0 = low->y;
  layer.y1 = high->y;
  return layer;
}

// Back to front: the sheet going in, the body, its output slot, the sheet coming out, the
// power lamp and the download arrow over all. Outlines are at least one pixel wide at every
// size, so that small images keep their edges.
std::vector<Layer> Layers(int size) {
  const int line = std::max(8, kGrid / size);
  std::vector<Layer> layers;
  layers.push_back(RoundRect(64, 16, 192, 112, 0, kWhite, kPaperShade, kPaperEdge, line));
  layers.push_back(RoundRect(12, 96, 244, 204, 24, kBodyTop, kBodyBottom, kBodyEdge, line));
  layers.push_back(RoundRect(44, 164, 212, 180, 4, kSlot, kSlot, kSlot, 0));
  layers.push_back(RoundRect(60, 172, 196, 244, 0, kWhite, kPaperShade, kPaperEdge, line));
  layers.push_back(Circle(212, 128, 12, kLamp));
  layers.push_back(
      Polygon({{100, 4}, {156, 4}, {156, 76}, {200, 76}, {128, 156}, {56, 76}, {100, 76}},
              kArrowTop, kArrowBottom, kArrowEdge, line));
  return layers;
}

// Finer sampling for small images, where one pixel covers much of the art.
int SamplesPerSide(int size) { return std::clamp(kGrid / size, 4, 16); }

}  // namespace

Image DrawPrinter(int size) {
  const int samples = SamplesPerSide(size);
  const Scene scene(Layers(size), std::int64_t{2} * size * samples);
  const int total = samples * samples;

  Image image;
  image.size = size;
  image.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int covered = 0;
      int r = 0;
      int g = 0;
      int b = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const std::int64_t px = (2 * std::int64_t{x * samples + sx} + 1) * kGrid;
          const std::int64_t py = (2 * std::int64_t{y * samples + sy} + 1) * kGrid;
          Rgb colour{};
          if (!scene.Sample(px, py, colour)) continue;
          ++covered;
          r += colour.r;
          g += colour.g;
          b += colour.b;
        }
      }
      auto average = [covered](int sum) {
        return static_cast<std::uint8_t>(covered == 0 ? 0 : (sum + covered / 2) / covered);
      };
      image.pixels.push_back({average(r), average(g), average(b),
                              static_cast<std::uint8_t>((covered * 255 + total / 2) / total)});
    }
  }
  return image;
}

}  // namespace icon
