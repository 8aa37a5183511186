// Colour mapping beside the general tools, in one run: ImageMagick's -remap, FFmpeg's paletteuse
// and pngquant's --map, each given the same picture and the same palette as ours.
//
//   pictures   For every picture (skimage's photos, our own flat shapes, gradients and icons),
//              palette (race, menu, and one made for the picture) and mode (none, diffuse,
//              ordered): the mean CIEDE2000 error of each (plain for none; after a blur of one
//              pixel in linear light for the dithered modes, as the eye sees the mix) and its CPU
//              time; ours also beside the mapping as it was before (bench/colour_map_before.cpp).
//              Each tool gets the best of its settings (ImageMagick's Floyd-Steinberg or
//              Riemersma, its ordered dither at 4 to 12 levels; FFmpeg's three diffusions, its
//              Bayer dither at every scale). Tools' times are whole processes, start and files
//              included; ours is the mapping alone.
//   animation  A photo panned a few pixels a frame, built into an animation with a palette of its
//              own: the share of pixels whose content only moved but whose colour changed (and by
//              more than a just noticeable difference), the blurred error, and the FLC's size.
//   build      pitwright-cli fli build of those frames beside FFmpeg's palettegen and paletteuse
//              (whole processes), and our mapping and encoding alone in megapixels a second.
//
// mapping_bench [--part pictures|animation|build] [--pictures NAME,NAME] [--palettes race,menu,optimal]
//               [--modes none,diffuse,ordered] [--no-tools]
// The figures are medians of alternating runs and CPU seconds, for the machine may be busy.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "colour_bench_support.h"
#include "colour_map_before.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "imaging/colour_map.h"
#include "imaging/palette_hull.h"
#include "imaging/palette_quantize.h"
#include "imaging/picture.h"

namespace pw::bench {
namespace {

// The three mapping modes in the order every table walks them; each pictures table and each
// animation row is made once per mode.
const Dither kModes[] = {Dither::None, Dither::Diffuse, Dither::Ordered};
// Tool names by column; the same index t picks a tool's presence flag, settings list, Row::tools
// entry and worstPatch slot 2 + t.
const char* const kToolNames[] = {"ImageMagick", "FFmpeg", "pngquant"};
constexpr int kTools = 3;

// Options from the command line, each list holding the names given after its flag.
struct Args {
    std::set<std::string> parts, pictures, palettes, modes;
    bool tools = true;
    // An empty set means nothing was asked for, so every value is wanted: with no --modes, all
    // three modes run.
    bool wants(const std::set<std::string>& set, const std::string& v) const { return set.empty() || set.count(v) > 0; }
};

// Splits a comma list into a set, dropping empty items and duplicates: "race,,menu,race" gives
// {menu, race}, and "" gives an empty set, which wants() reads as all.
std::set<std::string> SplitList(const std::string& s) {
    std::set<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.insert(item);
    return out;
}

// Takes its vector by value so sorting leaves the caller's times alone: {3, 1, 2} gives 2, {4, 1,
// 3, 2} sorts to 1 2 3 4 and gives (2 + 3) / 2 = 2.5, and an empty vector gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// True when the shell's command -v finds the name and exits with 0; its output is thrown away.
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a command; its CPU seconds (with its own children), or a negative number when it failed.
double RunCpu(const std::string& command, double* wall = nullptr) {
    // Taken before the command starts, so the difference below covers only the children that this
    // system() call waited for.
    const double before = ChildrenCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    // Wall time is stored even when the command fails, but callers only use it alongside a
    // non-negative CPU figure.
    if (wall) *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Any non-zero status from the shell, including a missing program, counts as a failure.
    if (rc != 0) return -1;
    return ChildrenCpuSeconds() - before;
}

// Wraps one RGBA buffer as a one-frame Picture, the shape MapPicture and OptimalPalette take.
Picture AsPicture(const Bytes& rgba, int w, int h) {
    Picture p;
    p.width = w, p.height = h;
    p.frames.push_back({rgba, 0});
    return p;
}

// ---- Pictures ----

struct Figure {
    // The setting is the tool option that won in toolFigure and stays empty for our mappers.
    double error = -1;  // < 0: not measured
    double cpu = 0;
    std::string setting;
};

// One picture's line in a pictures table: our mapper, the earlier mapper, and one figure per tool,
// in the column order of kToolNames.
struct Row {
    std::string picture;
    Figure ours, before, tools[kTools];
    double worstPatch[2 + kTools] = {-1, -1, -1, -1, -1};  // ours, before, tools: the flat patch furthest from its colour
};

// Single-quotes a path for the shell, so a path with spaces reaches the tool as one argument.
std::string Q(const std::string& s) { return "'" + s + "'"; }

// Runs the pictures part: one table for each chosen palette and mode, then the totals per mode
// over all palettes.
class PictureTable {
public:
    PictureTable(const Args& a) : args_(a) {}

    // The tools are checked once here; measure() then runs only the tools that were found.
    void run() {
        std::vector<std::string> skipped;
        std::vector<BenchPicture> pictures = BenchPictures(skipped);
        for (const std::string& s : skipped) std::printf("skipped (not installed): %s\n", s.c_str());
        haveIm_ = args_.tools && Have("convert");
        haveFf_ = args_.tools && Have("ffmpeg");
        havePq_ = args_.tools && Have("pngquant");
        if (args_.tools) {
            if (!haveIm_) std::printf("skipped: ImageMagick (convert is not installed)\n");
            if (!haveFf_) std::printf("skipped: FFmpeg (ffmpeg is not installed)\n");
            if (!havePq_) std::printf("skipped: pngquant (not installed; apt-get install pngquant)\n");
        }
        for (const std::string palette : {"race", "menu", "optimal"}) {
            if (!args_.wants(args_.palettes, palette)) continue;
            for (const Dither mode : kModes) {
                if (!args_.wants(args_.modes, DitherName(mode))) continue;
                // rows_ holds only the current palette and mode; print() folds it into summaries_
                // before the next combination clears it.
                rows_.clear();
                for (const BenchPicture& p : pictures) {
                    if (!args_.wants(args_.pictures, p.name)) continue;
                    rows_.push_back(measure(p, palette, mode));
                }
                print(palette, mode);
            }
        }
        printTotals();
    }

private:
    // The race and menu palettes come from GamePalette; an optimal palette is built from the
    // picture itself on first use and cached by picture name, so all three modes reuse it. A
    // reference into the std::map stays valid while later entries are added.
    const Palette256& paletteFor(const BenchPicture& p, const std::string& name) {
        if (name != "optimal") return GamePalette(name);
        auto it = optimal_.find(p.name);
        if (it == optimal_.end()) {
            const Picture pic = AsPicture(p.rgba, p.width, p.height);
            it = optimal_.emplace(p.name, OptimalPalette({&pic}, MapOptions{}).value()).first;
        }
        return it->second;
    }

    // The error comes from the indices of the last run only, since each run maps the same input.
    template <typename MapFn>
    Figure ourFigure(const Palette256& palette, const ErrorMeasure& m, MapFn map) {
        // The median CPU time of three runs (each a fresh mapper, as a command makes one).
        std::vector<double> cpu;
        Bytes indices;
        for (int k = 0; k < 3; ++k) {
            const double t0 = ProcessCpuSeconds();
            indices = map();
            cpu.push_back(ProcessCpuSeconds() - t0);
        }
        return {m.mean(IndicesToRgba(indices, palette)), Median(cpu), ""};
    }

    // The best of a tool's settings: each command writes out.png.
    Figure toolFigure(const std::vector<std::pair<std::string, std::string>>& settings, const BenchPicture& p,
                      const ErrorMeasure& m, const Palette256* mustUse, Bytes* bestRgba) {
        // best starts with error -1, so the first setting that succeeds always replaces it; on a
        // tie the earlier setting is kept.
        Figure best;
        const std::string out = ScratchDir() + "/out.png";
        for (const auto& [setting, command] : settings) {
            // Removing the old output first means a command that fails without writing cannot
            // leave an earlier setting's picture to be read and scored again.
            std::filesystem::remove(out);
            const double cpu = RunCpu(command);
            if (cpu < 0) continue;
            int w = 0, h = 0;
            const Bytes rgba = ReadRgba(out, w, h);
            // Output that cannot be read, or that has the wrong size, is skipped like a failed
            // command.
            if (w != p.width || h != p.height) continue;
            if (mustUse && !UsesOnly(rgba, *mustUse)) {
                std::printf("  (%s left the palette's colours: not counted)\n", setting.c_str());
                continue;
            }
            const double e = m.mean(rgba);
            // Only the winning setting's pixels go to bestRgba, so the flat patch check in
            // measure() looks at the same output that was scored.
            if (best.error < 0 || e < best.error) {
                best = {e, cpu, setting};
                if (bestRgba) *bestRgba = rgba;
            }
        }
        return best;
    }

    // Packs each colour as 0xRRGGBB and ignores alpha: (255, 128, 0) becomes 0xFF8000. One pixel
    // outside the palette's set is enough to give false.
    static bool UsesOnly(const Bytes& rgba, const Palette256& palette) {
        std::set<std::uint32_t> allowed;
        for (const Rgb& c : palette) allowed.insert(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (!allowed.count(std::uint32_t(rgba[i]) << 16 | std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2])) return false;
        return true;
    }

    // Measures one picture against one palette and mode. ErrorMeasure gets true for the dithered
    // modes, which the header describes as the blurred error. Our mapper and the earlier one
    // always run; tools run only when they were found and the PNGs could be written.
    Row measure(const BenchPicture& p, const std::string& paletteName, Dither mode) {
        const Palette256& palette = paletteFor(p, paletteName);
        const ErrorMeasure m(p.rgba, p.width, p.height, mode != Dither::None);
        const Picture pic = AsPicture(p.rgba, p.width, p.height);
        const MapOptions options{mode, {}, 0};
        Row row;
        row.picture = p.name;
        // Only the patches whose colour mixes of the palette can show count: no mapping reaches
        // the others.
        std::vector<Linear> entries;
        for (const Rgb& c : palette) entries.push_back(ToLinear(c));
        // A hull that is not solid makes no patch count, so worstPatch stays at -1 and prints as
        // "-".
        const PaletteHull hull(entries);
        // Keeps the largest patch error for column at. Because the slot starts at -1, the first
        // measured patch replaces it.
        auto patches = [&](int at, const Bytes& rgba) {
            for (const FlatPatch& patch : p.patches)
                if (hull.solid() && hull.holds(ToLinear(patch.colour)))
                    row.worstPatch[at] = std::max(row.worstPatch[at], PatchError(patch, rgba, p.width));
        };
        Bytes indices;
        // The lambda also stores its result in indices, so after ourFigure returns they hold the
        // last run's mapping, which the patch check uses.
        row.ours = ourFigure(palette, m, [&] { return indices = MapPicture(pic, palette, options)->frames[0]; });
        patches(0, IndicesToRgba(indices, palette));
        row.before = ourFigure(palette, m, [&] { return indices = before::MapPicture(pic, palette, options)->frames[0]; });
        patches(1, IndicesToRgba(indices, palette));
        // Without tools the three tool figures keep error -1 and print as "-".
        if (!haveIm_ && !haveFf_ && !havePq_) return row;

        const std::string dir = ScratchDir(), src = dir + "/src.png", pal = dir + "/palette.png", palIdx = dir + "/palette8.png",
                          out = dir + "/out.png";
        // If either PNG cannot be written, the tool columns also stay unmeasured for this picture.
        if (!WriteRgbPng(src, p.rgba, p.width, p.height) || !WritePalettePngs(pal, palIdx, palette)) return row;
        std::vector<std::pair<std::string, std::string>> im, ff, pq;
        auto imCmd = [&](const std::string& s) { return "convert " + Q(src) + " " + s + " -remap " + Q(pal) + " " + Q(out); };
        auto ffCmd = [&](const std::string& s) {
            return "ffmpeg -nostdin -v error -y -i " + Q(src) + " -i " + Q(pal) + " -lavfi paletteuse=" + s + " " + Q(out);
        };
        auto pqCmd = [&](const std::string& s) { return "pngquant --map " + Q(palIdx) + " " + s + " --force --output " + Q(out) + " -- " + Q(src); };
        switch (mode) {
        case Dither::None:
            // With no dither each tool has one setting, so that setting is its figure.
            im = {{"-dither None", imCmd("-dither None")}};
            ff = {{"dither=none", ffCmd("dither=none")}};
            pq = {{"--nofs", pqCmd("--nofs")}};
            break;
        case Dither::Diffuse:
            // Every diffusion a tool offers is run, and toolFigure keeps whichever gives the
            // lowest error for this picture.
            for (const char* s : {"FloydSteinberg", "Riemersma"}) im.push_back({std::string("-dither ") + s, imCmd(std::string("-dither ") + s)});
            for (const char* s : {"floyd_steinberg", "sierra2", "sierra2_4a"}) ff.push_back({std::string("dither=") + s, ffCmd(std::string("dither=") + s)});
            // An empty option string leaves pngquant on its own dithering, which the label records
            // as Floyd-Steinberg.
            pq = {{"(Floyd-Steinberg)", pqCmd("")}};
            break;
        case Dither::Ordered:
            for (const char* s : {"o8x8,4", "o8x8,6", "o8x8,8", "o8x8,12"})
                im.push_back({std::string("-ordered-dither ") + s, imCmd(std::string("-ordered-dither ") + s + " -dither None")});
            // Every bayer_scale from 0 to 5 is a separate setting for FFmpeg.
            for (int scale = 0; scale <= 5; ++scale) {
                const std::string s = "dither=bayer:bayer_scale=" + std::to_string(scale);
                ff.push_back({s, ffCmd(s)});
            }
            break;  // pngquant has no ordered dither
        }
        Bytes rgba;
        // have and settings are in the same order as kToolNames, so t picks one tool in all of
        // them.
        const bool have[kTools] = {haveIm_, haveFf_, havePq_};
        const std::vector<std::pair<std::string, std::string>>* settings[kTools] = {&im, &ff, &pq};
        for (int t = 0; t < kTools; ++t) {
            // A tool with no settings in this mode, such as pngquant under ordered dither, keeps
            // error -1.
            if (!have[t] || settings[t]->empty()) continue;
            // pngquant is the one tool that may move palette colours; only a true mapping counts.
            row.tools[t] = toolFigure(*settings[t], p, m, t == 2 ? &palette : nullptr, &rgba);
            if (row.tools[t].error >= 0) patches(2 + t, rgba);
        }
        return row;
    }

    // Prints one palette-and-mode table and adds it to that mode's Summary. For each picture, ours
    // counts as lowest when its error is at most the best measured tool's; any other outcome is
    // listed as a loss under palette/picture.
    void print(const std::string& palette, Dither mode) {
        std::printf("\n== palette %s, dither %s: mean CIEDE2000%s (CPU ms) ==\n", palette.c_str(), DitherName(mode),
                    mode == Dither::None ? "" : " after a 1-pixel blur in linear light");
        std::printf("%-28s %14s %14s %14s %14s %14s\n", "picture", "ours", "before", kToolNames[0], kToolNames[1], kToolNames[2]);
        // Each cell is the error to three places with CPU milliseconds in brackets: 1.234 error
        // and 0.0456 s print as " 1.234 (   46)".
        auto cell = [](const Figure& f) {
            char s[32];
            if (f.error < 0) std::snprintf(s, sizeof s, "%14s", "-");
            else std::snprintf(s, sizeof s, "%6.3f (%5.0f)", f.error, f.cpu * 1000);
            return std::string(s);
        };
        Summary& sum = summaries_[DitherName(mode)];
        // CPU time is summed only for ours and before, the two figures behind the ratio printed
        // below the table.
        double total[2 + kTools] = {}, cpu[2] = {};
        int counted[2 + kTools] = {}, lowest = 0, compared = 0;
        for (const Row& r : rows_) {
            std::printf("%-28s %s %s", r.picture.c_str(), cell(r.ours).c_str(), cell(r.before).c_str());
            for (const Figure& t : r.tools) std::printf(" %s", cell(t).c_str());
            std::printf("\n");
            const Figure* all[2 + kTools] = {&r.ours, &r.before, &r.tools[0], &r.tools[1], &r.tools[2]};
            for (int k = 0; k < 2 + kTools; ++k)
                if (all[k]->error >= 0) total[k] += all[k]->error, ++counted[k];
            cpu[0] += r.ours.cpu, cpu[1] += r.before.cpu;
            // Pictures where no tool was measured are left out of both lowest and compared.
            double bestTool = -1;
            for (const Figure& t : r.tools)
                if (t.error >= 0 && (bestTool < 0 || t.error < bestTool)) bestTool = t.error;
            if (bestTool >= 0) {
                ++compared;
                if (r.ours.error <= bestTool) ++lowest;
                else sum.losses.push_back(palette + "/" + r.picture);
            }
            // The worst-patch line is printed once, under any row that has at least one measured
            // patch; break stops it from printing again for each further column.
            for (int k = 0; k < 2 + kTools; ++k)
                if (r.worstPatch[k] >= 0) {
                    std::printf("%-28s", "  flat patches in reach, worst");
                    for (int j = 0; j < 2 + kTools; ++j) {
                        if (r.worstPatch[j] < 0) std::printf(" %14s", "-");
                        else std::printf(" %14.2f", r.worstPatch[j]);
                        if (j >= 0) sum.worstPatch[j] = std::max(sum.worstPatch[j], r.worstPatch[j]);
                    }
                    std::printf("\n");
                    break;
                }
        }
        std::printf("%-28s", "mean");
        for (int k = 0; k < 2 + kTools; ++k) {
            if (counted[k]) std::printf(" %14.3f", total[k] / counted[k]);
            else std::printf(" %14s", "-");
            // A column enters the summary only if every picture in this table was measured, so a
            // tool that missed some pictures does not lower or raise its mean across palettes.
            if (counted[k] == static_cast<int>(rows_.size())) sum.total[k] += total[k], sum.counted[k] += counted[k];
        }
        std::printf("\n");
        if (compared) std::printf("ours lowest on %d of %d pictures", lowest, compared);
        // A zero before time prints the ratio as 0 instead of dividing by zero.
        std::printf("%sours takes %.2fx the CPU time of before\n", compared ? "; " : "", cpu[1] > 0 ? cpu[0] / cpu[1] : 0.0);
        // lowest, compared and both CPU sums add up over every palette for this mode.
        sum.lowest += lowest, sum.compared += compared, sum.cpu[0] += cpu[0], sum.cpu[1] += cpu[1];
    }

    // summaries_ is a std::map keyed by mode name, so the modes print in the sorted order of their
    // names, not in the order they ran.
    void printTotals() {
        std::printf("\n== every palette together ==\n%-10s %10s %10s %10s %10s %10s %12s %10s\n", "mode", "ours", "before",
                    kToolNames[0], kToolNames[1], kToolNames[2], "ours lowest", "CPU/before");
        for (const auto& [mode, s] : summaries_) {
            std::printf("%-10s", mode.c_str());
            for (int k = 0; k < 2 + kTools; ++k) {
                if (s.counted[k]) std::printf(" %10.3f", s.total[k] / s.counted[k]);
                else std::printf(" %10s", "-");
            }
            // The CPU ratio sums every table's times before dividing, so longer tables weigh more
            // than a mean of per-table ratios would.
            std::printf(" %7d/%-4d %10.2f\n", s.lowest, s.compared, s.cpu[1] > 0 ? s.cpu[0] / s.cpu[1] : 0.0);
            std::printf("%-10s", "  flat");
            for (int k = 0; k < 2 + kTools; ++k) {
                if (s.worstPatch[k] < 0) std::printf(" %10s", "-");
                else std::printf(" %10.2f", s.worstPatch[k]);
            }
            std::printf("   (the flat patch furthest from its colour, of those the palette can mix)\n");
            for (const std::string& l : s.losses) std::printf("  not lowest: %s\n", l.c_str());
        }
    }

    // Running figures for one mode across every palette; worstPatch starts at -1 like Row's, so
    // "-" means no palette gave a patch in reach.
    struct Summary {
        double total[2 + kTools] = {}, cpu[2] = {};
        int counted[2 + kTools] = {}, lowest = 0, compared = 0;
        double worstPatch[2 + kTools] = {-1, -1, -1, -1, -1};
        std::vector<std::string> losses;
    };

    // Held by reference: the Args must outlive the table, which main's temporary
    // PictureTable(args).run() does.
    const Args& args_;
    bool haveIm_ = false, haveFf_ = false, havePq_ = false;
    // Optimal palettes by picture name, filled by paletteFor().
    std::map<std::string, Palette256> optimal_;
    std::vector<Row> rows_;
    std::map<std::string, Summary> summaries_;
};

// ---- An animation: a photo panned a few pixels a frame ----

constexpr int kClipW = 240, kClipH = 180, kClipFrames = 30, kPanX = 3, kPanY = 1;

// Thirty RGBA frames of the pan and one palette made from all of them, shared by the animation and
// build parts.
struct Clip {
    std::vector<Bytes> frames;  // RGBA
    Palette256 palette{};
};

// Frame f is the 240 x 180 window at offset (3f, f) in the photo, so the photo needs at least 240
// + 3 * 30 = 330 by 180 + 30 = 210 pixels. The fallback's coordinates are clamped to its last row
// and column, so smaller shapes still give every frame.
Clip MakeClip() {
    Clip clip;
    BenchPicture photo = SkimagePhoto("coffee.png");
    if (photo.rgba.empty() || photo.width < kClipW + kPanX * kClipFrames || photo.height < kClipH + kPanY * kClipFrames) {
        std::printf("(coffee.png from python3-skimage is not installed: the clip pans our flat shapes instead)\n");
        photo = FlatShapes();
    }
    for (int f = 0; f < kClipFrames; ++f) {
        Bytes frame(static_cast<std::size_t>(kClipW) * kClipH * 4);
        for (int y = 0; y < kClipH; ++y) {
            const int sy = std::min(y + f * kPanY, photo.height - 1);
            for (int x = 0; x < kClipW; ++x) {
                const int sx = std::min(x + f * kPanX, photo.width - 1);
                std::memcpy(&frame[(static_cast<std::size_t>(y) * kClipW + x) * 4], &photo.rgba[(static_cast<std::size_t>(sy) * photo.width + sx) * 4], 4);
            }
        }
        clip.frames.push_back(std::move(frame));
    }
    // The palette is built from the colours of all frames together, so a single palette serves the
    // whole clip.
    ColourHistogram h;
    for (const Bytes& f : clip.frames) h.add(f);
    clip.palette = OptimalPalette(h, MapOptions{}).value();
    return clip;
}

// crawl and crawlJnd are percentages of moved pixels; error is the mean blurred error per frame.
struct ClipFigures {
    double crawl = 0, crawlJnd = 0, error = 0;
    std::size_t flcBytes = 0;
};

// Counts pixels whose source content is identical to the frame before at the panned place, yet
// whose mapped colour differs. Every such pixel is in changed, and those differing by more than
// CIEDE2000 2.3 are also in crawlJnd.
ClipFigures MeasureClip(const Clip& clip, const std::vector<Bytes>& rgbaOut) {
    ClipFigures r;
    std::size_t moved = 0, changed = 0, changedJnd = 0;
    for (int f = 1; f < kClipFrames; ++f)
        for (int y = 0; y + kPanY < kClipH; ++y)
            for (int x = 0; x + kPanX < kClipW; ++x) {
                // The content at (x, y) was at (x + pan) in the frame before.
                const std::size_t now = (static_cast<std::size_t>(y) * kClipW + x) * 4;
                // With a pan of 3 and 1, the pixel at (0, 0) in frame f was at (3, 1) in frame f -
                // 1. The loop bounds keep the panned source inside the frame.
                const std::size_t was = (static_cast<std::size_t>(y + kPanY) * kClipW + x + kPanX) * 4;
                // Pixels whose content itself changed are skipped, so dithering that merely
                // follows new content does not count as crawl.
                if (std::memcmp(&clip.frames[f][now], &clip.frames[f - 1][was], 4) != 0) continue;
                ++moved;
                const std::uint8_t* a = &rgbaOut[f][now];
                const std::uint8_t* b = &rgbaOut[f - 1][was];
                if (std::memcmp(a, b, 3) == 0) continue;
                ++changed;
                if (Ciede2000({a[0], a[1], a[2]}, {b[0], b[1], b[2]}) > 2.3) ++changedJnd;
            }
    // Dividing by at least 1 keeps a clip where nothing moved at 0 instead of dividing by zero.
    r.crawl = 100.0 * changed / std::max<std::size_t>(1, moved);
    r.crawlJnd = 100.0 * changedJnd / std::max<std::size_t>(1, moved);
    for (int f = 0; f < kClipFrames; ++f) r.error += ErrorMeasure(clip.frames[f], kClipW, kClipH, true).mean(rgbaOut[f]) / kClipFrames;
    // The FLC of those colours, as indices of the palette.
    std::map<std::uint32_t, std::uint8_t> index;
    // Walking down from 255 lets the lowest index win when the palette repeats a colour, since
    // each lower index overwrites the key last.
    for (int i = 255; i >= 0; --i) {
        const Rgb& c = clip.palette[static_cast<std::size_t>(i)];
        index[std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b] = static_cast<std::uint8_t>(i);
    }
    FliAnimationWriter writer(kClipW, kClipH, clip.palette);
    std::vector<Bytes> frames;  // the writer reads the first and the last frame again
    for (const Bytes& rgba : rgbaOut) {
        // Each index frame stays in frames for the writer to read; moving a Bytes within the
        // vector keeps its buffer, so earlier data() pointers stay good.
        Bytes& idx = frames.emplace_back(rgba.size() / 4);
        for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = index[std::uint32_t(rgba[i * 4]) << 16 | std::uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2]];
        writer.add(idx.data());
    }
    r.flcBytes = writer.finish(70).size();
    return r;
}

// Maps each frame in order with the mapper taken by value, then turns the indices back into RGBA
// so MeasureClip can compare colours.
template <typename Mapper>
std::vector<Bytes> MapClip(const Clip& clip, Mapper mapper) {
    std::vector<Bytes> out;
    for (const Bytes& f : clip.frames) out.push_back(IndicesToRgba(mapper.map(f, kClipW, kClipH), clip.palette));
    return out;
}

void PrintClipRow(const char* who, const ClipFigures& c) {
    std::printf("%-34s %9.1f %% %9.1f %% %9.3f %10zu\n", who, c.crawl, c.crawlJnd, c.error, c.flcBytes);
}

// For every mode it prints ours and the earlier mapper, then FFmpeg's paletteuse with several
// dithers on the same frames and the clip's palette.
void AnimationTable(const Args& args) {
    const Clip clip = MakeClip();
    std::printf("\n== animation: %d frames of %d x %d, a photo panned %d right and %d down a frame, its own palette ==\n",
                kClipFrames, kClipW, kClipH, kPanX, kPanY);
    std::printf("%-34s %11s %11s %9s %10s\n", "", "moved&changed", ">JND", "dE00 blur", "FLC bytes");
    for (const Dither mode : kModes) {
        const MapOptions o{mode, {}, 0};
        const std::string ours = std::string("ours ") + DitherName(mode), was = std::string("before ") + DitherName(mode);
        PrintClipRow(ours.c_str(), MeasureClip(clip, MapClip(clip, std::move(MakeFrameMapper(clip.palette, o).value()))));
        PrintClipRow(was.c_str(), MeasureClip(clip, MapClip(clip, std::move(before::MakeFrameMapper(clip.palette, o).value()))));
    }
    // The FFmpeg rows need both tools allowed and ffmpeg found; the message says which of the two
    // was missing.
    if (!args.tools || !Have("ffmpeg")) {
        std::printf("skipped: FFmpeg's paletteuse on the clip (%s)\n", args.tools ? "ffmpeg is not installed" : "--no-tools");
        return;
    }
    const std::string dir = ScratchDir() + "/clip";
    std::filesystem::create_directories(dir);
    // Frames are numbered from 100 so f%03d always reads three digits (f100 to f129) and matches
    // -start_number 100.
    for (int f = 0; f < kClipFrames; ++f) WriteRgbPng(dir + "/f" + std::to_string(100 + f) + ".png", clip.frames[f], kClipW, kClipH);
    WritePalettePngs(dir + "/palette.png", dir + "/palette8.png", clip.palette);
    for (const char* dither : {"none", "sierra2_4a", "floyd_steinberg", "bayer:bayer_scale=2"}) {
        const std::string cmd = "ffmpeg -nostdin -v error -y -start_number 100 -i " + Q(dir + "/f%03d.png") + " -i " + Q(dir + "/palette.png") +
                                " -lavfi paletteuse=dither=" + dither + " -start_number 100 " + Q(dir + "/o%03d.png");
        if (RunCpu(cmd) < 0) {
            std::printf("FFmpeg %s failed\n", dither);
            continue;
        }
        std::vector<Bytes> out;
        for (int f = 0; f < kClipFrames; ++f) {
            int w = 0, h = 0;
            out.push_back(ReadRgba(dir + "/o" + std::to_string(100 + f) + ".png", w, h));
            // A missing or mis-sized frame ends the whole FFmpeg part here, not just this dither.
            if (w != kClipW || h != kClipH) {
                std::printf("FFmpeg %s wrote no frame %d\n", dither, f + 1);
                return;
            }
        }
        PrintClipRow((std::string("FFmpeg paletteuse ") + dither).c_str(), MeasureClip(clip, out));
    }
}

// ---- fli build ----

void BuildTable(const Args& args) {
    // Times mapping plus FLC encoding alone over seven rounds, alternating ours and before so that
    // changing machine load falls on both. It then runs pitwright-cli and FFmpeg as whole
    // processes.
    const Clip clip = MakeClip();
    // 240 * 180 * 30 / 1e6 = 1.296 megapixels for the clip.
    const double megapixels = double(kClipW) * kClipH * kClipFrames / 1e6;
    std::printf("\n== fli build: %d frames of %d x %d (%.2f megapixels) ==\n", kClipFrames, kClipW, kClipH, megapixels);
    // Mapping and encoding alone (what fli build does after the palette): ours and before, alternating.
    std::vector<double> ours, was;
    for (int round = 0; round < 7; ++round)
        for (int who = 0; who < 2; ++who) {
            const double t0 = ProcessCpuSeconds();
            FliAnimationWriter writer(kClipW, kClipH, clip.palette);
            // The writer reads the first frame and the one before again; as fli build keeps them.
            Bytes first, last, now;
            // The first frame stays in first for the whole run. Each later frame goes into now, is
            // added, and is then swapped into last, so it lives until the next frame replaces it.
            // That keeps exactly the two frames the writer reads again.
            auto add = [&](Bytes frame) {
                if (first.empty()) {
                    first = std::move(frame);
                    writer.add(first.data());
                } else {
                    now = std::move(frame);
                    writer.add(now.data());
                    std::swap(now, last);
                }
            };
            // Both mappers are built inside the timed span, so setup counts in each figure.
            if (who == 0) {
                FrameMapper m = std::move(MakeFrameMapper(clip.palette, MapOptions{}).value());
                for (const Bytes& f : clip.frames) add(m.map(f, kClipW, kClipH));
            } else {
                before::FrameMapper m = std::move(before::MakeFrameMapper(clip.palette, MapOptions{}).value());
                for (const Bytes& f : clip.frames) add(m.map(f, kClipW, kClipH));
            }
            (void)writer.finish(70);
            (who == 0 ? ours : was).push_back(ProcessCpuSeconds() - t0);
        }
    std::printf("mapping (diffuse) and encoding, CPU: ours %.1f megapixels/s, before %.1f megapixels/s (medians of 7)\n",
                megapixels / Median(ours), megapixels / Median(was));

    // readlink does not end the path with a NUL, so only its n bytes are used. The CLI is looked
    // for beside this program, or in the current directory when readlink fails.
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string cli = (n > 0 ? std::filesystem::path(std::string(self, static_cast<std::size_t>(n))).parent_path() : std::filesystem::path(".")) / "pitwright-cli";
    const std::string dir = ScratchDir() + "/build";
    std::filesystem::create_directories(dir);
    std::string frames;
    for (int f = 0; f < kClipFrames; ++f) {
        const std::string path = dir + "/f" + std::to_string(100 + f) + ".png";
        WriteRgbPng(path, clip.frames[f], kClipW, kClipH);
        frames += " " + Q(path);
    }
    // A missing CLI or FFmpeg is reported once, and its rows are left out of the medians.
    const bool haveCli = std::filesystem::exists(cli), haveFf = args.tools && Have("ffmpeg");
    if (!haveCli) std::printf("skipped: %s is not built\n", cli.c_str());
    if (!haveFf) std::printf("skipped: FFmpeg's palettegen and paletteuse (%s)\n", args.tools ? "ffmpeg is not installed" : "--no-tools");
    std::vector<double> cliWall, cliCpu, ffWall, ffCpu;
    // Five rounds alternate the CLI and FFmpeg; a run that fails adds nothing, so a median may
    // rest on fewer runs.
    for (int round = 0; round < 5; ++round) {
        double wall = 0;
        if (haveCli) {
            const double cpu = RunCpu(Q(cli) + " fli build " + Q(dir + "/out.flc") + frames, &wall);
            if (cpu >= 0) cliWall.push_back(wall), cliCpu.push_back(cpu);
        }
        if (haveFf) {
            double w1 = 0, w2 = 0;
            const std::string in = " -start_number 100 -i " + Q(dir + "/f%03d.png");
            const double c1 = RunCpu("ffmpeg -nostdin -v error -y" + in + " -vf palettegen " + Q(dir + "/pal.png"), &w1);
            const double c2 = RunCpu("ffmpeg -nostdin -v error -y" + in + " -i " + Q(dir + "/pal.png") + " -lavfi paletteuse " + Q(dir + "/out.gif"), &w2);
            // FFmpeg's figure sums both processes, since palettegen and paletteuse run one after
            // the other; it counts only when both succeed.
            if (c1 >= 0 && c2 >= 0) ffWall.push_back(w1 + w2), ffCpu.push_back(c1 + c2);
        }
    }
    if (!cliCpu.empty())
        std::printf("pitwright-cli fli build (optimal palette, diffuse):   %.3f s CPU, %.3f s wall\n", Median(cliCpu), Median(cliWall));
    if (!ffCpu.empty())
        std::printf("ffmpeg palettegen + paletteuse (to GIF), 2 processes: %.3f s CPU, %.3f s wall\n", Median(ffCpu), Median(ffWall));
    std::printf("(medians of 5 alternating runs, each a whole process from start to exit)\n");
}

}  // namespace
}  // namespace pw::bench

// Parses the flags, prints each tool's first version line unless --no-tools is given, then runs
// the asked parts in a fixed order.
int main(int argc, char** argv) {
    using namespace pw::bench;
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument; a flag at the end gets "", which SplitList makes an empty
        // set, so every value is wanted.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--part") args.parts = SplitList(value());
        else if (a == "--pictures") args.pictures = SplitList(value());
        else if (a == "--palettes") args.palettes = SplitList(value());
        else if (a == "--modes") args.modes = SplitList(value());
        else if (a == "--no-tools") args.tools = false;
        else {
            // Any unknown argument prints usage and exits with 2 before anything runs.
            std::fprintf(stderr, "usage: mapping_bench [--part pictures|animation|build] [--pictures NAME,...] "
                                 "[--palettes race,menu,optimal] [--modes none,diffuse,ordered] [--no-tools]\n");
            return 2;
        }
    }
    if (args.tools) {
        for (const char* v : {"convert -version", "ffmpeg -version", "pngquant --version"}) {
            // An empty first line is taken to mean the tool is absent.
            const std::string line = FirstLineOf(v);
            std::printf("%-20s %s\n", v, line.empty() ? "(not installed)" : line.c_str());
        }
    }
    // Each part makes its own clip or pictures, so the parts run independently of each other.
    if (args.wants(args.parts, "pictures")) PictureTable(args).run();
    if (args.wants(args.parts, "animation")) AnimationTable(args);
    if (args.wants(args.parts, "build")) BuildTable(args);
    return 0;
}
