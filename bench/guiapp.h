#pragma once

namespace vesk::bench {

// The benchmark program's one QApplication, made on first use and kept until the program ends,
// so that benchmarks of different windows can run in any order or alone. Windows draw off
// screen unless QT_QPA_PLATFORM says otherwise.
void EnsureGuiApplication();

} // namespace vesk::bench
