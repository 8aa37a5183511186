
#include "frames/ui/canvas.h"
#include "frames/ui/canvas_tools.h"
#include "imaging/bmp.h"
#include "pix/ui/pix_ed_window.h"

namespace pw {

// --- PixEdWindow: the canvas tools and the palette ---

void PixEdWindow::buildCanvasTools() {
    tools_ = new CanvasTools(canvas_, ctx_.PixEd.CurrentColour, [this] { return canvasFrame(); }, this);
    connect(tools_, &CanvasTools::colourChanged, this, &PixEdWindow::ShowColourSample);
    // Strokes, mirrors and Erase change the edit copy of the frame on the canvas.
    connect(tools_, &CanvasTools::strokeMade, this, [this](int frame, EditStep step) {
        doc_.keep(std::make_unique<PatchCommand<PixEditDocument>>("Pen Stroke", PixFrameRef{frame, PixCopy::Edit},
                                                                  std::move(step)));
        ShowUndoRedo(menus_, doc_.history());
    });
    connect(tools_, &CanvasTools::frameEditAsked, this, [this](FrameEdit edit) {
        if (const int k = ctx_.PixEd.PixCurrentFrame; k != 0) run(PixFrameEdit(edit, k, PixCopy::Edit));
    });
    connect(tools_, &CanvasTools::pixelsEditAsked, this, [this](PixelEdit edit) {
        if (const int k = ctx_.PixEd.PixCurrentFrame; k != 0)
            run(std::make_unique<PixelOpCommand<PixEditDocument>>(std::move(edit.label), PixFrameRef{k, PixCopy::Edit},
                                                                   std::move(edit.op)));
    });
}

// The frame on the canvas: its edit copy and the display copy; nothing before a frame is chosen.
CanvasFrame PixEdWindow::canvasFrame() {
    const int k = ctx_.PixEd.PixCurrentFrame;
    if (k == 0) return {};
    return CanvasFrame{&ctx_.PixEd.EditPixels, &BmpHolder, currentWidth(), currentHeight(), k};
}

void PixEdWindow::RepaintCanvas() { tools_->repaintCanvas(); }

void PixEdWindow::zoomChanged() { tools_->zoomChanged(); }

void PixEdWindow::endStroke() { tools_->endStroke(); }

void PixEdWindow::ShowColourSample() { surface_->update(kColourSampleRect); }

void PixEdWindow::DrawPaletteSwatch() {
    surface_->update(kSwatchRect);
    tools_->setColour(0);
}

void PixEdWindow::SelectPixPalette(int n) {
    n = (n == kMenuPalette) ? kMenuPalette : kRacePalette;
    CopyBmpHeader(ctx_.BmpImage, ctx_.Palettes, n);
    ctx_.PixEd.PaletteBase = PaletteData::baseOf(n);
    palette_ = n;
    DrawPaletteSwatch();
}

void PixEdWindow::paletteOptionClicked(int n) {
    // A click on the palette already shown changes nothing, so it costs no uncommitted edits.
    if (n == palette_) return;
    endStroke();
    SelectPixPalette(n);
    if (ctx_.Pix.PixFrameCount == 0) return;
    // The canvas starts again from the file's frame 1: the edits not committed are gone, and so are
    // the steps that would take them back or do them again.
    doc_.dropEditCopyCommands();
    ShowUndoRedo(menus_, doc_.history());
    BuildFramePictures();
}

}  // namespace pw
