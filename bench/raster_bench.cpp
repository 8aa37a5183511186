// What a shape preview costs on every pointer move: DrawShape on a 640 x 480 frame with the largest
// pen (radius 9) for a big ellipse, rectangle and line, beside the pen's square stamped on every
// pixel of the shape (the plain way, and the floor DrawShape is measured against). The fill of a
// 640 x 480 frame, both connections and everywhere, for scale.
#include <benchmark/benchmark.h>

#include <vector>

#include "imaging/pixel_edit.h"
#include "imaging/raster_tools.h"

namespace {

constexpr int kW = 640, kH = 480, kRadius = 9;

pw::ShapeSpec Shape(int kind, bool filled) {
    return {static_cast<pw::ShapeKind>(kind), {20, 40}, {619, 439}, filled, kRadius, 7};
}

void Draw(benchmark::State& state) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH, 0);
    const pw::PixelSpan f{frame.data(), kW, kW, kH};
    const pw::ShapeSpec s = Shape(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pw::DrawShape(f, s));
        benchmark::ClobberMemory();
    }
}

void StampEveryPixel(benchmark::State& state) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH, 0);
    const pw::ShapeSpec s = Shape(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        std::vector<pw::RasterPoint> pixels;
        if (s.kind == pw::ShapeKind::Line) pixels = pw::LinePixels(s.a, s.b);
        else if (s.kind == pw::ShapeKind::Rectangle) pixels = pw::RectanglePixels(s.a, s.b, s.filled);
        else pixels = pw::EllipsePixels(s.a, s.b, s.filled);
        for (const pw::RasterPoint p : pixels) pw::PaintBlot(frame.data(), kW, kW, kH, p.x, p.y, kRadius, s.colour);
        benchmark::ClobberMemory();
    }
}

void Fill(benchmark::State& state) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH, 0);
    const pw::PixelSpan f{frame.data(), kW, kW, kH};
    std::uint8_t colour = 0;
    for (auto _ : state) {
        colour = static_cast<std::uint8_t>(colour + 1);
        benchmark::DoNotOptimize(pw::FillIndex(f, {kW / 2, kH / 2}, colour, static_cast<pw::FillMode>(state.range(0))));
    }
}

// {kind: 0 line, 1 rectangle, 2 ellipse; filled}
void Shapes(benchmark::internal::Benchmark* b) {
    b->Args({0, 0})->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(Draw)->Apply(Shapes);
BENCHMARK(StampEveryPixel)->Apply(Shapes);
BENCHMARK(Fill)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
