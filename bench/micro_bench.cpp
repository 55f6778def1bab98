// Hot paths of the link: the CRC, a request builder, the numeric-text reader,
// the reply check and the receive display.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <vector>

#include "link/module1.h"
#include "link/protocol/crc16.h"
#include "link/reply.h"
#include "screens/echo_display.h"
#include "screens/numeric_text.h"

namespace {

void BM_CalcCrc16(benchmark::State& state) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 37);
  for (auto _ : state) benchmark::DoNotOptimize(k9t::CalcCrc16(frame));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalcCrc16)->Arg(6)->Arg(19)->Arg(261);

void BM_SendWriteRegisters(benchmark::State& state) {
  k9t::Module1 link;  // ActiveScreen 0: built in full, sent nowhere
  link.TxWords = {180, 8, 200, 1000, 34464, 1};
  for (auto _ : state) {
    link.SendWriteRegisters(1, 0, 6);
    benchmark::DoNotOptimize(link.TxFrame.constData());
  }
}
BENCHMARK(BM_SendWriteRegisters);

void BM_ReadNumber(benchmark::State& state) {
  const QString texts[] = {"1.8", "  115200 ", "12abc", "&H1F", "2.5e-1", "21474836.47"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(k9t::ReadNumber(texts[i++ % 6]));
}
BENCHMARK(BM_ReadNumber);

void BM_ReplyCheck(benchmark::State& state) {
  k9t::Module1 link;
  link.SlaveId = 1;
  const QByteArray bytes = QByteArray::fromHex("01030C00B400080000000003E80001A9B3");
  for (auto _ : state) {
    const k9t::Reply reply(bytes, link.SlaveId);
    benchmark::DoNotOptimize(reply.Is(3, 15));
  }
}
BENCHMARK(BM_ReplyCheck);

// Appending one reply to a display that already holds `range` bytes: the
// cost must not grow with what is already there.
void BM_EchoAppend(benchmark::State& state) {
  k9t::EchoDisplay display;
  display.resize(300, 120);
  const QByteArray reply = QByteArray::fromHex("0103020001798401030200017984");
  for (int i = 0; i < state.range(0); i += reply.size()) display.appendBytes(reply);
  for (auto _ : state) display.appendBytes(reply.left(7));
}
BENCHMARK(BM_EchoAppend)->Arg(1000)->Arg(100000)->Arg(1000000);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
