// Encoding and measuring linear symbols: 100,000 EAN-13 and 100,000 Code 128
// texts per iteration, as a report of that many records would. Where
// Debian's libzint-dev is installed, libzint encodes the same texts in the
// same run (one symbol object cleared between codes, as a program printing
// many codes would use it): the pair to read each figure against.
#include "zdBarcod.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <vector>

#ifdef SORVAMET_HAVE_ZINT
#include <zint.h>
#endif

namespace {

constexpr int kTexts = 100000;

std::vector<QString> ean13Texts()
{
    std::vector<QString> texts;
    texts.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i)
        texts.push_back(QStringLiteral("859%1").arg(i, 9, 10, QLatin1Char('0')));
    return texts;
}

std::vector<QString> code128Texts()
{
    std::vector<QString> texts;
    texts.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i)
        texts.push_back(QStringLiteral("SRV-%1/A").arg(i * 7919LL, 10, 10, QLatin1Char('0')));
    return texts;
}

void encodeAndMeasure(benchmark::State& state, TzdBarcodeType typ, bool checksum, const std::vector<QString>& texts)
{
    TzdBarcode barcode(nullptr);
    barcode.SetTyp(typ);
    barcode.SetChecksum(checksum);
    for (auto _ : state) {
        long long total = 0;
        for (const QString& t : texts) {
            barcode.SetText(t);
            total += barcode.GetWidth();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * qint64(texts.size()));
}

void BM_Ean13EncodeAndMeasure(benchmark::State& state)
{
    static const std::vector<QString> texts = ean13Texts();
    encodeAndMeasure(state, bcCodeEAN13, true, texts);
}
BENCHMARK(BM_Ean13EncodeAndMeasure)->Unit(benchmark::kMillisecond);

void BM_Code128EncodeAndMeasure(benchmark::State& state)
{
    static const std::vector<QString> texts = code128Texts();
    encodeAndMeasure(state, bcCode128, false, texts);
}
BENCHMARK(BM_Code128EncodeAndMeasure)->Unit(benchmark::kMillisecond);

#ifdef SORVAMET_HAVE_ZINT
// libzint's encoding of the same texts; its symbol width in modules is
// summed as ours is.
void zintEncode(benchmark::State& state, int symbology, const std::vector<QString>& texts)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(texts.size());
    for (const QString& t : texts)
        bytes.push_back(t.toLatin1());
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) {
        state.SkipWithError("libzint made no symbol");
        return;
    }
    for (auto _ : state) {
        long long total = 0;
        for (const QByteArray& b : bytes) {
            ZBarcode_Clear(symbol);
            symbol->symbology = symbology;
            if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(b.constData()), int(b.size())) >=
                ZINT_ERROR) {
                state.SkipWithError(symbol->errtxt);
                break;
            }
            total += symbol->width;
        }
        benchmark::DoNotOptimize(total);
    }
    ZBarcode_Delete(symbol);
    state.SetItemsProcessed(state.iterations() * qint64(texts.size()));
}

void BM_Ean13Zint(benchmark::State& state)
{
    static const std::vector<QString> texts = ean13Texts();
    zintEncode(state, BARCODE_EANX, texts);
}
BENCHMARK(BM_Ean13Zint)->Unit(benchmark::kMillisecond);

void BM_Code128Zint(benchmark::State& state)
{
    static const std::vector<QString> texts = code128Texts();
    zintEncode(state, BARCODE_CODE128, texts);
}
BENCHMARK(BM_Code128Zint)->Unit(benchmark::kMillisecond);
#endif

} // namespace
