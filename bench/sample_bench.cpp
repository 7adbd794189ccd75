#include "document.h"
#include "floor.h"
#include "guiapp.h"
#include "sampleview.h"
#include "samplewindow.h"
#include "windowplaces.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using namespace vesk;

// Four lines of 20 characters; "o" stands in it seven times.
const QString SampleLines = QStringLiteral("The quick brown fox \n"
                                           "jumps over the lazy \n"
                                           "dog, pack my box wit\n"
                                           "h five dozen liquor!");
constexpr int SampleScale = 2;

// An 8 x 16 font with every printable ASCII character defined and inked.
BitmapFont SampleFont()
{
    BitmapFont font(8, 16);
    for (char32_t code = 0x20; code <= 0x7E; ++code) {
        std::vector<std::uint8_t> bytes(16);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>((code * 31 + i * 7) | 1);
        font.Define(code);
        font.SetGlyphBytes(code, bytes);
    }
    return font;
}

// The shown sample window after one pixel of "o" changed: the signal, its seven squares redrawn
// in the image and the repaint request. The painting that follows is left out of the time.
void BM_SampleAfterPixelEdit(benchmark::State &state)
{
    bench::EnsureGuiApplication();
    // The window keeps its text in the settings: never in the user's own.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Document document;
    document.Replace(SampleFont(), QString());
    WindowPlaces places;
    SampleWindow window(document, places, nullptr);
    window.txtSample->setPlainText(SampleLines);
    window.spnScale->setValue(SampleScale);
    window.show();
    QCoreApplication::processEvents();
    int pixel = 0;
    for (auto _ : state) {
        pixel = (pixel + 1) % (8 * 16);
        const auto start = std::chrono::steady_clock::now();
        emit document.GlyphsChanged({ { U'o' }, QRect(pixel % 8, pixel / 8, 1, 1), {} });
        benchmark::DoNotOptimize(window.Sheet().Image().constBits());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Painting, as between two steps of a drag; PauseTiming would cost more than the update.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SampleAfterPixelEdit)->UseManualTime();

// The floor: a fill of an image the size of that sample's, 320 x 128 RGB32.
void BM_FillSampleImage(benchmark::State &state)
{
    std::vector<std::uint32_t> image(std::size_t(20 * 8 * SampleScale) * (4 * 16 * SampleScale));
    std::uint32_t colour = 0;
    for (auto _ : state) {
        std::fill(image.begin(), image.end(), colour++);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillSampleImage);
const bool sampleCompared
    = bench::CompareWithFloor("BM_SampleAfterPixelEdit", "BM_FillSampleImage", 1);

} // namespace
