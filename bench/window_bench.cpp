// What the PIX editor's window costs where it matters:
// - loading: the scan plus every frame's picture (a real indexed QImage) for a 250-frame file,
//   beside a memcpy of the same pixel bytes in the same run (goal: at most 3x);
// - painting: one pen blot on a 600 x 450 frame at zoom 15 with the canvas repaint that follows it: the edit
// buffer and the display copy get the blot, then the 522 x 411 canvas is drawn from the display
// copy. Beside it, the same repaint done by scaling the whole frame first, which is what the canvas
// avoids by drawing only the visible part.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstring>

#include "imaging/palette.h"
#include "pix/pix_compose.h"
#include "pix/pix_document.h"
#include "pix_file_fixture.h"
#include "pix/pix_edit.h"
#include "frames/ui/pictures.h"
#include "pix/ui/pix_ed_window.h"  // a PIX frame's picture

namespace {

constexpr int kW = 600, kH = 450, kZoom = 15, kCanvasW = 522, kCanvasH = 411;

struct Scene {
    pw::Bytes edit = pw::Bytes(kW * kH + 1);
    pw::ColourTable colours;
    QImage holder;
    QImage canvas{kCanvasW, kCanvasH, QImage::Format_RGB32};
    // Scrolled to the middle of the zoomed frame.
    QPoint origin{-(kW * kZoom - kCanvasW) / 2, -(kH * kZoom - kCanvasH) / 2};
    Scene() {
        for (int i = 0; i < 256; ++i) colours.push_back(qRgb(i, 255 - i, (i * 7) & 255));
        for (int i = 0; i < kW * kH; ++i) edit[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 251);
        holder = pw::MakeFramePicture(edit.data(), kW, kH, colours);
    }
    void blot(int step) {
        const int c = kW / 2 + step % 17, r = kH / 2 + step % 13;
        pw::PaintBlot(edit, kW, kH, c, r, 4, 200);
        pw::PaintBlot(holder.bits(), static_cast<std::size_t>(holder.bytesPerLine()), kW, kH, c, r, 4, 200);
    }
};

void BM_BlotWithVisibleRepaint(benchmark::State& state) {
    Scene s;
    int step = 0;
    for (auto _ : state) {
        s.blot(step++);
        QPainter p(&s.canvas);
        p.fillRect(s.canvas.rect(), QColor(0x40, 0x40, 0x40));
        pw::DrawZoomedPicture(p, s.holder, s.origin, kZoom, s.canvas.rect());
        benchmark::DoNotOptimize(s.canvas.constBits());
    }
}
BENCHMARK(BM_BlotWithVisibleRepaint)->Unit(benchmark::kMicrosecond);

void BM_BlotWithWholeFrameScaled(benchmark::State& state) {
    Scene s;
    int step = 0;
    for (auto _ : state) {
        s.blot(step++);
        const QImage big = s.holder.scaled(kW * kZoom, kH * kZoom);
        QPainter p(&s.canvas);
        p.drawImage(s.origin, big);
        benchmark::DoNotOptimize(s.canvas.constBits());
    }
}
BENCHMARK(BM_BlotWithWholeFrameScaled)->Unit(benchmark::kMicrosecond);

BENCHMARK(Memcpy)->Args({64, 64})->Args({320, 200})->Unit(benchmark::kMicrosecond);

void BM_ScanAndFramePictures(benchmark::State& state) {
    BenchPixFile f = BenchPixFileOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    pw::ColourTable colours;
    for (int i = 0; i < 256; ++i) colours.push_back(qRgb(i, i, i));
    std::vector<QImage> pictures;
    for (auto _ : state) {
        pw::ScanPixFrames(f.doc);
        pictures.assign(static_cast<std::size_t>(f.doc.PixFrameCount) + 1, QImage());
        for (int k = 1; k <= f.doc.PixFrameCount; ++k)
            pictures[static_cast<std::size_t>(k)] = pw::MakeFramePicture(f.doc, k, colours);
        benchmark::DoNotOptimize(pictures.data());
    }
}
BENCHMARK(BM_ScanAndFramePictures)->Args({64, 64})->Args({320, 200})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
